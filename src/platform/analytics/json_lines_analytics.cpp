#include "platform/analytics/json_lines_analytics.h"

#include <system_error>

#include <nlohmann/json.hpp>

namespace pb {

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file,
                                       std::function<std::string()> local_time_text)
    : file_(std::move(file)), local_time_text_(std::move(local_time_text)) {
  std::error_code error;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
}

void JsonLinesAnalytics::Write(std::string_view name) {
  if (!out_.is_open()) return;
  nlohmann::ordered_json line;
  line["time"] = local_time_text_ ? local_time_text_() : std::string();
  line["name"] = std::string(name);
  // Bytes that are not UTF-8 become U+FFFD rather than losing the event.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();
  out_.clear();  // a failed write (disk full) must not silence every later event
}

}  // namespace pb
