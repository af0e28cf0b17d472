#pragma once
// ReadRecord: a data file's JSON read into a record by the record's Describe, as strictly as the
// scene loader reads components: an unknown or misspelt key, a wrong type or a value outside a
// field's names is a LoadError naming the file and the field, e.g.
//   settings.json: ad_simulation: fill_rat: unknown field "fill_rat"
// Keys left out keep the record's own defaults. Object references ("#id") mean nothing outside a
// scene and are an error. Pictures and sounds that are not there are warnings, as in a scene.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/type_info.h"

namespace pb {

// The load context of a file that is not a scene.
class DataFileContext : public LoadContext {
 public:
  DataFileContext(const Resources& resources, std::string file) : resources_(resources), file_(std::move(file)) {}
  GameObject* ResolveObject(const std::string& reference) override;
  const Resources& resources() override { return resources_; }
  const TypeRegistry& registry() override;
  void Warn(const std::string& message) override { warnings_.push_back(file_ + ": " + message); }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  const Resources& resources_;
  std::string file_;
  std::vector<std::string> warnings_;
};

template <class R>
R ReadRecord(const nlohmann::json& j, const std::string& file, const Resources& resources) {
  DataFileContext context(resources, file);
  R record;
  try {
    FieldCodec<R>::Read(j, record, context);
  } catch (const LoadError& e) {
    throw LoadError(file + ": " + e.what());
  }
  return record;
}

}  // namespace pb
