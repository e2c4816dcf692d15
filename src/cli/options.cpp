#include "cli/options.h"

#include <string_view>

#include "base/quote.h"

namespace tallowmere::cli {

namespace {

struct KnownOption {
  const char* name;
  std::string ReportOptions::*field;
  const char* help;
};

// Alphabetical, the order of the option list.
constexpr KnownOption kOptions[] = {
    {"config", &ReportOptions::config, "path to tallowmere.yaml"},
    {"extract", &ReportOptions::extract, "path to extract.csv"},
    {"out", &ReportOptions::out, "new output directory"},
    {"repo", &ReportOptions::repo, "optional local Git repository"},
};

const KnownOption* findOption(std::string_view name) {
  for (const auto& o : kOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

ParseOutcome fail(std::ostream& err, const std::string& line) {
  err << line << '\n';
  PrintOptionList(err);
  return ParseOutcome::Failed;
}

}  // namespace

void PrintOptionList(std::ostream& out) {
  const ReportOptions defaults;
  out << "Usage of report:\n";
  for (const auto& o : kOptions) {
    out << "  -" << o.name << " string\n    \t" << o.help;
    const std::string& def = defaults.*(o.field);
    if (!def.empty()) out << " (default " << base::Quote(def) << ")";
    out << '\n';
  }
}

ParseOutcome ParseReportOptions(const std::vector<std::string>& args, ReportOptions& options, std::ostream& err) {
  std::size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // a word or a lone "-"
    std::size_t hyphens = 1;
    if (arg[1] == '-') {
      hyphens = 2;
      if (arg.size() == 2) {  // "--" ends the options and is consumed
        ++i;
        break;
      }
    }
    std::string_view name = std::string_view(arg).substr(hyphens);
    if (name.empty() || name[0] == '-' || name[0] == '=') return fail(err, "bad flag syntax: " + arg);
    ++i;
    bool hasValue = false;
    std::string value;
    if (const auto eq = name.find('=', 1); eq != std::string_view::npos) {
      value = std::string(name.substr(eq + 1));
      name = name.substr(0, eq);
      hasValue = true;
    }
    const KnownOption* option = findOption(name);
    if (option == nullptr) {
      if (name == "h" || name == "help") {
        PrintOptionList(err);
        return ParseOutcome::Failed;
      }
      return fail(err, "flag provided but not defined: -" + std::string(name));
    }
    if (!hasValue) {
      if (i == args.size()) return fail(err, "flag needs an argument: -" + std::string(name));
      value = args[i++];  // taken even when it begins with a hyphen
    }
    options.*(option->field) = std::move(value);
  }
  options.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return ParseOutcome::Ok;
}

}  // namespace tallowmere::cli
