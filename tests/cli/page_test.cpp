// The report page of a whole run, read back as a user's tools read it.
#include <gtest/gtest.h>

#include <string>

#include "cli/run_fixture.h"
#include "support/text_edit.h"

namespace tallowmere::testing {
namespace {

// An application without any recorded change closes the page's sections with
// its panel, whose text stands directly in the div.
TEST(PageRun, ApplicationWithoutChangesShowsItsPanel) {
  std::string config = ReplaceOnce(kValidConfig, "production_libraries: [ORDLIB, INVLIB]",
                                   "production_libraries: [ORDLIB, INVLIB, ARCLIB]");
  config = ReplaceOnce(config, "people:", "  - name: Archive\n    libraries: [ARCLIB]\npeople:");
  TempDir dir;
  const ReportRun run = RunReport(dir, ValidExtract().Inventory("ARCLIB", "0").Build(), config);
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string& page = run.files.at("report.html");
  const std::string sectionEnd = "</tbody></table></div></section>";
  EXPECT_NE(page.find(sectionEnd + R"(<section class="sec"><h2><span class="n">03</span> Production changes · )"
                                   R"(Archive</h2><div class="panel">No recorded changes for this application. Check )"
                                   "coverage before interpreting an empty set.</div></section>\n<footer "),
            std::string::npos)
      << page.substr(page.find("Production changes"));
}

}  // namespace
}  // namespace tallowmere::testing
