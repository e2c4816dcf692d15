/*
 * Takes the object id from a tree entry by splitting only the text before the first tab, so that
 * white space in the path cannot add fields.
 */
#include "audit/git/tree_entry.h"

#include "base/text.h"

namespace tallowmere::audit {

base::Result<std::string> treeEntryObjectId(std::string_view output) {
  if (output.empty()) return std::string();
  const std::size_t tab = output.find('\t');
  if (tab == std::string_view::npos) return base::Fail("invalid local Git tree entry");
  const std::vector<std::string_view> parts = base::SplitFields(output.substr(0, tab));
  if (parts.size() != 3) return base::Fail("invalid local Git tree entry");
  return std::string(parts[2]);
}

}  // namespace tallowmere::audit
