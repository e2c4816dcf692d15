#include "cli/options.h"

#include <optional>
#include <string_view>

#include "base/quote.h"

namespace tallowmere::cli {

namespace {

constexpr OptionSpec kReport[] = {
    {"config", &Options::config, "path to tallowmere.yaml"},
    {"extract", &Options::extract, "path to extract.csv"},
    {"out", &Options::out, "new output directory"},
    {"population", nullptr, "also write changes.csv: every recorded change, one row each", &Options::population,
     false},
    {"repo", &Options::repo, "optional local Git repository"},
};

constexpr OptionSpec kVerify[] = {
    {"config", &Options::config, "path to tallowmere.yaml the evidence was made from"},
    {"evidence", &Options::evidence, "evidence directory to check"},
    {"extract", &Options::extract, "path to extract.csv the evidence was made from"},
    {"repo", &Options::repo, "local Git repository, when the evidence was made with one"},
};

constexpr OptionSpec kSample[] = {
    {"evidence", &Options::evidence, "evidence directory made with report --population"},
    {"findings", &Options::findings, "draw only from changes with or without findings: with | without"},
    {"out", &Options::out, "new output directory"},
    {"per", &Options::per, "draw --size changes from each application: application"},
    {"seed", &Options::seed, "text that fixes the draw; the same seed draws the same sample"},
    {"size", &Options::size, "number of changes to draw"},
};

const OptionSpec* findOption(const OptionSet& set, std::string_view name) {
  for (const auto& o : set.options) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

// The values a switch takes after "=", as the usual flag parsers read them.
std::optional<bool> switchValue(std::string_view v) {
  for (const std::string_view on : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (v == on) return true;
  }
  for (const std::string_view off : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (v == off) return false;
  }
  return std::nullopt;
}

// "Usage of <command>:" and the two-line entry of each option.
void printOptionList(const OptionSet& set, std::ostream& out) {
  const Options defaults;
  out << "Usage of " << set.command << ":\n";
  for (const auto& o : set.options) {
    if (!o.listed) continue;
    if (o.flag != nullptr) {
      out << "  -" << o.name << "\n    \t" << o.help << '\n';
      continue;
    }
    out << "  -" << o.name << " string\n    \t" << o.help;
    const std::string& def = defaults.*(o.field);
    if (!def.empty()) out << " (default " << base::Quote(def) << ")";
    out << '\n';
  }
}

ParseOutcome fail(const OptionSet& set, std::ostream& err, const std::string& line) {
  err << line << '\n';
  printOptionList(set, err);
  return ParseOutcome::Failed;
}

}  // namespace

const OptionSet kReportOptions{"report", kReport};
const OptionSet kVerifyOptions{"verify", kVerify};
const OptionSet kSampleOptions{"sample", kSample};

ParseOutcome ParseOptions(const OptionSet& set, const std::vector<std::string>& args, Options& options,
                          std::ostream& err) {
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
    if (name.empty() || name[0] == '-' || name[0] == '=') return fail(set, err, "bad flag syntax: " + arg);
    ++i;
    bool hasValue = false;
    std::string value;
    if (const auto eq = name.find('=', 1); eq != std::string_view::npos) {
      value = std::string(name.substr(eq + 1));
      name = name.substr(0, eq);
      hasValue = true;
    }
    const OptionSpec* option = findOption(set, name);
    if (option == nullptr) {
      if (name == "h" || name == "help") {
        printOptionList(set, err);
        return ParseOutcome::Failed;
      }
      return fail(set, err, "flag provided but not defined: -" + std::string(name));
    }
    if (option->flag != nullptr) {
      const std::optional<bool> on = hasValue ? switchValue(value) : true;
      if (!on) {
        return fail(set, err, "invalid boolean value " + base::Quote(value) + " for -" + std::string(name) + ": parse error");
      }
      options.*(option->flag) = *on;
      continue;
    }
    if (!hasValue) {
      if (i == args.size()) return fail(set, err, "flag needs an argument: -" + std::string(name));
      value = args[i++];  // taken even when it begins with a hyphen
    }
    options.*(option->field) = std::move(value);
  }
  options.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return ParseOutcome::Ok;
}

}  // namespace tallowmere::cli
