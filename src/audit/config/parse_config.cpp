#include "audit/config/parse_config.h"

#include "audit/config/check_config.h"
#include "audit/config/decode_config.h"
#include "audit/config/yaml_document.h"

namespace tallowmere::audit {

base::Result<Config> ParseConfig(std::string_view bytes) {
  config::YamlStream stream(bytes);
  auto doc = stream.ReadDocument();
  if (!doc) return base::Fail("config: " + doc.error());
  auto cfg = config::DecodeConfig(*doc);
  if (!cfg) return base::Fail("config: " + cfg.error());
  // Anything after the first document, even text that does not parse, means
  // the file is not the single configuration it claims to be.
  if (!stream.AtEnd()) return base::Fail("config: expected one YAML document");
  if (auto checked = config::CheckConfig(*cfg); !checked) return std::move(checked).takeError();
  return cfg;
}

}  // namespace tallowmere::audit
