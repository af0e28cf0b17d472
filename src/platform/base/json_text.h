#pragma once
// Reading JSON text the way every content file is read: comments allowed, nesting limited.
#include <string>

#include <nlohmann/json.hpp>

namespace pb {

// Parses JSON text (comments allowed); throws LoadError "file: line L, column C: ..." on bad syntax.
nlohmann::json ParseJsonText(const std::string& text, const std::string& file);

}  // namespace pb
