/*
 * Builds scenes from JSON in stages. The Expander first replaces prefab uses with plain objects,
 * so the Builder meets no prefabs; the Builder then creates all objects and components, and
 * ConfigureAll sets the fields once the ids are known. BuildScene adds a layer on top: while the
 * resources keep lookups, it stores the scene it built and hands out copies. Inside, errors travel
 * as exceptions that carry file and object path; the SceneBuilder methods here turn them into the
 * error text of a BuildResult.
 */
#include "platform/engine/scene_builder.h"

#include <cmath>
#include <functional>
#include <set>
#include <unordered_map>

#include "platform/engine/object_copy.h"

namespace pb {

using nlohmann::json;

namespace {

constexpr int kMaxPrefabDepth = 16;
constexpr int kMaxObjectDepth = 64;
constexpr float kMaxCoordinate = 100000;
constexpr float kMaxScale = 1000;
// ExpandObject writes this key into each plain object and BuildObject reads it for error messages.
// It is in neither list of allowed keys, so a content file that uses it is refused.
const char* const kFileKey = "__file";

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// ---------------------------------------------------------------------------------------------
// Prefab expansion: a JSON-to-JSON step that leaves only plain objects, each tagged with its file.
// ---------------------------------------------------------------------------------------------
class Expander {
 public:
  explicit Expander(const Resources& resources) : resources_(resources) {}

  // Takes the node by value and works on it in place: a copy per level would make deep files cost
  // the square of their size. `depth` counts the objects above this one, through prefabs too.
  json ExpandObject(json node, const std::string& file, const std::string& where, int depth = 0) {
    if (!node.is_object()) throw LoadError(file + ": " + where + ": expected an object {...}, got " + JsonKindName(node));
    std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "Object";
    std::string here = where.empty() ? name : where + "/" + name;
    // Roots have depth 0, so a chain of 64 objects passes and the 65th is refused. The test comes
    // before the recursion and so bounds the call stack as well.
    if (depth >= kMaxObjectDepth)
      throw LoadError(file + ": object " + Quote(here) + ": nested deeper than " + std::to_string(kMaxObjectDepth) +
                      " objects");
    // Prefab uses branch off before the key check because they have their own set of keys, with
    // "with" but without "components".
    if (node.contains("prefab")) return ExpandPrefabUse(std::move(node), file, where, depth);
    static const std::set<std::string> kKeys = {"name", "id", "tag", "active", "pos", "size", "scale", "sort_order",
                                                "components", "children"};
    for (auto& [key, value] : node.items())
      if (!kKeys.count(key)) throw LoadError(file + ": object " + Quote(here) + ": unknown key " + Quote(key));
    // The tag is added after the key check, which would reject it.
    node[kFileKey] = file;
    if (node.contains("children")) {
      json& children = node["children"];
      if (!children.is_array()) throw LoadError(file + ": object " + Quote(here) + ": children: expected a list");
      for (auto& child : children) child = ExpandObject(std::move(child), file, here, depth + 1);
    }
    return node;
  }

 private:
  // Order matters here: the prefab is loaded and expanded, its ids are renamed, and only then do
  // the values, overrides and children written at the use go in. Those therefore keep their
  // references as written, in the terms of the file that holds the use.
  json ExpandPrefabUse(json node, const std::string& file, const std::string& where, int depth) {
    static const std::set<std::string> kKeys = {"prefab", "name", "id", "tag", "active", "pos", "size", "scale",
                                                "sort_order", "with", "children"};
    if (!node["prefab"].is_string()) throw LoadError(file + ": " + where + ": prefab: expected a prefab name");
    std::string prefab = node["prefab"].get<std::string>();
    std::string label = where.empty() ? "prefab " + Quote(prefab) : where + "/" + prefab;
    for (auto& [key, value] : node.items())
      if (!kKeys.count(key)) throw LoadError(file + ": prefab use " + Quote(label) + ": unknown key " + Quote(key));
    // The stack holds the prefabs being expanded right now, so a name found on it means a cycle,
    // direct or through others. Sixteen open prefabs also end here, with the same message.
    if (stack_.size() >= kMaxPrefabDepth || std::count(stack_.begin(), stack_.end(), prefab))
      throw LoadError(file + ": prefab " + Quote(prefab) + " includes itself");
    auto path = resources_.FindPrefab(prefab);
    if (!path) throw LoadError(file + ": prefab use " + Quote(label) + ": prefab " + Quote(prefab) + " not found");
    std::string prefab_file = "prefabs/" + prefab + ".json";
    std::optional<json> doc = resources_.ReadJson(*path, prefab_file);
    if (!doc) throw LoadError(prefab_file + ": cannot be read");
    // The name is on the stack just while the prefab's own tree is expanded. Siblings, and
    // children listed at this use, may therefore name the same prefab again. After a throw the
    // stack is not unwound, but the Expander is dropped with it in ExpandScene.
    stack_.push_back(prefab);
    // The prefab's root takes the place of the use, so it gets the same `where` and depth, not one
    // level more.
    json root = ExpandObject(std::move(*doc), prefab_file, where, depth);
    stack_.pop_back();

    // The prefab's ids become "<instance>.<id>"; its references to them follow.
    std::string instance = node.contains("id") && node["id"].is_string()   ? node["id"].get<std::string>()
                           : node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                              : prefab;
    // The ids are gathered over the whole tree before any is renamed, since a component may refer
    // to an object that comes later. Ids from nested prefabs are already dotted at this point.
    std::set<std::string> ids;
    CollectIds(root, ids);
    std::string root_id = root.contains("id") && root["id"].is_string() ? root["id"].get<std::string>() : "";
    // For an instance "d1" of a prefab with root id "base" and a child id "knob", "#base" becomes
    // "#d1" and "#knob" becomes "#d1.knob".
    Rename(root, ids, root_id, instance);
    // Rename has left the root as "d1.base"; this gives it the plain "d1" that its references now
    // use. A root without an id gains one here.
    root["id"] = instance;

    // A value at the use replaces the prefab's whole value: nothing is merged within "pos" or
    // "size".
    for (const char* key : {"name", "tag", "active", "pos", "size", "scale", "sort_order"})
      if (node.contains(key)) root[key] = node[key];
    // Overrides go in after the renaming, so a reference in them to the prefab's "knob" has to be
    // written "#d1.knob". If this use is itself inside a prefab, the outer renaming adds its own
    // prefix later.
    if (node.contains("with")) ApplyOverrides(root, node["with"], file, label);
    if (node.contains("children")) {
      if (!node["children"].is_array()) throw LoadError(file + ": prefab use " + Quote(label) + ": children: expected a list");
      if (!root.contains("children")) root["children"] = json::array();
      std::string here = root.value("name", std::string("Object"));
      // Children added at the use join after the overrides, so "with" cannot reach them, and they
      // keep their ids without the instance prefix.
      for (auto& child : node["children"])
        root["children"].push_back(ExpandObject(std::move(child), file, where.empty() ? here : where + "/" + here, depth + 1));
    }
    return root;
  }

  static void CollectIds(const json& object, std::set<std::string>& ids) {
    if (object.contains("id") && object["id"].is_string()) ids.insert(object["id"].get<std::string>());
    if (object.contains("children"))
      for (const auto& c : object["children"]) CollectIds(c, ids);
  }

  // Looks at every string in the components, at any depth, whatever field it belongs to. One that
  // starts with '#' changes only if the rest is an id of the prefab; others, such as a reference
  // to an object outside it, stay as they are.
  static void RenameReferences(json& value, const std::set<std::string>& ids, const std::string& root_id,
                               const std::string& instance) {
    if (value.is_string()) {
      const std::string& s = value.get_ref<const std::string&>();
      if (s.size() > 1 && s[0] == '#') {
        // The id is copied out first, because assigning to `value` replaces the string that `s`
        // refers to.
        std::string id = s.substr(1);
        // The root is tested first: its id is in `ids` too, and would otherwise get the dotted
        // form.
        if (!root_id.empty() && id == root_id) value = "#" + instance;
        else if (ids.count(id)) value = "#" + instance + "." + id;
      }
    } else if (value.is_array() || value.is_object()) {
      for (auto& item : value) RenameReferences(item, ids, root_id, instance);
    }
  }

  static void Rename(json& object, const std::set<std::string>& ids, const std::string& root_id, const std::string& instance) {
    if (object.contains("id") && object["id"].is_string()) object["id"] = instance + "." + object["id"].get<std::string>();
    if (object.contains("components")) RenameReferences(object["components"], ids, root_id, instance);
    if (object.contains("children"))
      for (auto& c : object["children"]) Rename(c, ids, root_id, instance);
  }

  // "with": {"Path/To/Child": {"ComponentType": {field: value}}}; "" is the prefab's root.
  static void ApplyOverrides(json& root, const json& with, const std::string& file, const std::string& label) {
    if (!with.is_object()) throw LoadError(file + ": prefab use " + Quote(label) + ": with: expected an object");
    OverrideTargets targets;
    for (auto& [path, by_type] : with.items()) {
      json* target = &root;
      size_t start = 0;
      // "A/B" looks up A under the root and then B under A. The empty path skips the loop and
      // leaves the root as the target.
      while (!path.empty() && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        json* next = targets.Child(*target, path.substr(start, end - start));
        if (!next) throw LoadError(file + ": prefab use " + Quote(label) + ": with: no object " + Quote(path) + " in the prefab");
        target = next;
        start = end + 1;
      }
      if (!by_type.is_object()) throw LoadError(file + ": prefab use " + Quote(label) + ": with " + Quote(path) + ": expected {\"Type\": {...}}");
      for (auto& [type, fields] : by_type.items()) {
        json* component = targets.Component(*target, type);
        if (!component) throw LoadError(file + ": prefab use " + Quote(label) + ": with " + Quote(path) + ": the prefab object has no " + type);
        if (!fields.is_object()) throw LoadError(file + ": prefab use " + Quote(label) + ": with " + Quote(path) + ": " + type + ": expected an object of fields");
        for (auto& [field, value] : fields.items()) {
          (*component)[field] = value;
          // The index still lists the component under its old type, so it is dropped and read anew
          // at the next lookup. `component` points into the document, not into the index, so the
          // remaining fields can still be written through it.
          if (field == "type") targets.ForgetComponents(*target);
        }
      }
    }
  }

  // The objects that overrides name, each object's children and components read once, so that a
  // prefab with thousands of overridden children loads in time linear in its size. Answers as a
  // scan of the list would: the first child of a name, the last component of a type, and the same
  // json error where the scan would meet a name or type that is not a string.
  class OverrideTargets {
   public:
    json* Child(json& object, const std::string& name) {
      if (!object.contains("children")) return nullptr;
      auto [index, is_new] = children_.try_emplace(&object);
      if (is_new) Read(object["children"], "name", /*is_first_kept=*/true, index->second);
      if (auto found = index->second.by_key.find(name); found != index->second.by_key.end()) return found->second;
      // Asking the unreadable entry again raises the json error that Read caught. It comes after
      // the lookup because a scan for the first match would have stopped at an earlier child of
      // that name.
      if (index->second.unreadable) (void)index->second.unreadable->value("name", std::string());
      return nullptr;
    }

    json* Component(json& object, const std::string& type) {
      if (!object.contains("components")) return nullptr;
      auto [index, is_new] = components_.try_emplace(&object);
      if (is_new) Read(object["components"], "type", /*is_first_kept=*/false, index->second);
      // Here the error comes before the lookup: to find the last component of a type a scan has to
      // pass the whole list, so it would meet the bad entry in any case.
      if (index->second.unreadable) (void)index->second.unreadable->value("type", std::string());
      auto found = index->second.by_key.find(type);
      return found == index->second.by_key.end() ? nullptr : found->second;
    }

    // After an override changed a component's type.
    void ForgetComponents(const json& object) { components_.erase(&object); }

   private:
    // The pointers lead into the lists of the document. They hold because overrides assign fields
    // within existing components, and neither list grows or shrinks while the targets are in use.
    struct Index {
      std::unordered_map<std::string, json*> by_key;
      json* unreadable = nullptr;  // the first entry whose key is not a string; the scan stops there
    };

    static void Read(json& list, const char* key, bool is_first_kept, Index& index) {
      for (auto& entry : list) {
        std::string value;
        try {
          value = entry.value(key, std::string());
        } catch (const json::exception&) {
          index.unreadable = &entry;
          return;
        }
        // try_emplace leaves the first entry in place, while assignment lets a later one replace
        // it. With two components of type "Image", an override thus reaches the second.
        if (is_first_kept) index.by_key.try_emplace(std::move(value), &entry);
        else index.by_key[std::move(value)] = &entry;
      }
    }

    std::unordered_map<const json*, Index> children_;
    std::unordered_map<const json*, Index> components_;
  };

  const Resources& resources_;
  std::vector<std::string> stack_;
};

// ---------------------------------------------------------------------------------------------
// Building: objects and components first, then every field, so that references can point anywhere.
// ---------------------------------------------------------------------------------------------
class Builder : public LoadContext {
 public:
  // `warnings` belongs to the caller's BuildResult, so what was noted before an error is still
  // reported with it.
  Builder(const TypeRegistry& registry, const Resources& resources, std::vector<std::string>& warnings)
      : registry_(registry), resources_(resources), warnings_(warnings) {}

  // Makes the object and its subtree but sets no component fields: those are queued in `pending_`,
  // since a reference may name an object not built yet. The object is owned by the returned
  // pointer until its parent or the scene adopts it; its address does not change by that, so
  // `ids_` may hold it already.
  std::unique_ptr<GameObject> BuildObject(const json& node, const std::string& parent_path) {
    const std::string file = node.value(kFileKey, std::string("?"));
    std::string name = "Object";
    if (node.contains("name")) {
      if (!node["name"].is_string()) throw LoadError(file + ": object under " + Quote(parent_path) + ": name: expected a string");
      name = node["name"].get<std::string>();
    }
    std::string path = parent_path.empty() ? name : parent_path + "/" + name;
    // It always throws, and the lines after a call rely on that: past the check below, `component`
    // is not null.
    auto fail = [&](const std::string& what) { throw LoadError(file + ": object " + Quote(path) + ": " + what); };
    auto object = std::make_unique<GameObject>(name);
    try {
      if (node.contains("tag")) object->set_tag(ReadAs<std::string>(node["tag"]));
      if (node.contains("active") && !ReadAs<bool>(node["active"])) object->SetActive(false);
      // Bounds far beyond any screen, so that what is drawn from them stays within int range.
      auto bounded = [&](const char* key, float limit) {
        Vec2 v = ReadAs<Vec2>(node[key]);
        // The limit itself is allowed and the sign does not matter: 100000 and -100000 pass as a
        // position, 100001 does not.
        if (std::fabs(v.x) > limit || std::fabs(v.y) > limit)
          throw LoadError(std::string(key) + ": out of range (at most " + std::to_string(static_cast<int>(limit)) +
                          " either way), got " + node[key].dump());
        return v;
      };
      if (node.contains("pos")) object->position = bounded("pos", kMaxCoordinate);
      if (node.contains("size")) object->size = bounded("size", kMaxCoordinate);
      if (node.contains("scale")) object->scale = bounded("scale", kMaxScale);
      if (node.contains("sort_order")) object->sort_order = ReadAs<int>(node["sort_order"]);
    } catch (const LoadError& e) {
      fail(e.what());
    }
    if (node.contains("id")) {
      if (!node["id"].is_string()) fail("id: expected a string");
      std::string id = node["id"].get<std::string>();
      // One Builder serves all roots of a scene, so an id has to be unique across the whole scene,
      // not just under one root.
      if (!ids_.emplace(id, object.get()).second) fail("id " + Quote(id) + " is used twice");
    }
    if (node.contains("components")) {
      if (!node["components"].is_array()) fail("components: expected a list");
      for (const auto& config : node["components"]) {
        if (!config.is_object() || !config.contains("type") || !config["type"].is_string())
          fail("components: each component is an object with a \"type\"");
        std::string type = config["type"].get<std::string>();
        auto component = registry_.Create(type);
        if (!component) fail("unknown component type " + Quote(type));
        Component& added = object->AddComponent(std::move(component));
        // The queue keeps a pointer to the component's JSON, not a copy, so the document has to
        // outlive ConfigureAll.
        pending_.push_back({&added, &config, file, path, type});
      }
    }
    if (node.contains("children"))
      for (const auto& child : node["children"]) {
        object->AdoptChild(BuildObject(child, path));
      }
    return object;
  }

  // To be called once, after the last root is built, when `ids_` is complete. The first bad field
  // ends the run with an exception.
  void ConfigureAll() {
    for (const auto& p : pending_) {
      // The result is used without a check because BuildObject has already created a component of
      // this type from the same registry.
      const TypeDescriptor* d = registry_.Find(p.type);
      // The json library keeps object keys sorted, so fields are set in order of their names and
      // not as the file lists them.
      for (auto& [key, value] : p.config->items()) {
        if (key == "type") continue;
        const auto* field = d->FindField(key);
        std::string where = p.file + ": object " + Quote(p.path) + ": " + p.type;
        if (!field) throw LoadError(where + ": unknown field " + Quote(key));
        try {
          field->read(*p.component, value, *this);
        } catch (const LoadError& e) {
          // The message is built up on the way out, so the reader of a field need not know where
          // it is: the file, object path, type and field are put in front here.
          throw LoadError(where + "." + key + ": " + e.what());
        } catch (const json::exception& e) {
          throw LoadError(where + "." + key + ": " + e.what());
        }
      }
    }
  }

  GameObject* ResolveObject(const std::string& reference) override {
    // A lone "#" is refused along with strings that lack it, so the lookup below never gets an
    // empty id.
    if (reference.size() < 2 || reference[0] != '#')
      throw LoadError("expected an object reference such as \"#door\", got " + Quote(reference));
    auto it = ids_.find(reference.substr(1));
    if (it == ids_.end()) throw LoadError("no object has the id " + Quote(reference.substr(1)));
    return it->second;
  }
  const Resources& resources() override { return resources_; }
  const TypeRegistry& registry() override { return registry_; }
  void Warn(const std::string& message) override { warnings_.push_back(message); }

 private:
  template <class T>
  T ReadAs(const json& j) {
    T value{};
    FieldCodec<T>::Read(j, value, *this);
    return value;
  }

  struct Pending {
    Component* component;
    const json* config;
    std::string file;
    std::string path;
    std::string type;
  };
  const TypeRegistry& registry_;
  const Resources& resources_;
  std::vector<std::string>& warnings_;
  std::unordered_map<std::string, GameObject*> ids_;
  std::vector<Pending> pending_;
};

}  // namespace

BuildResult SceneBuilder::BuildFromText(const std::string& name, const std::string& text, const std::string& file) const {
  try {
    return BuildFromJson(name, ParseJsonText(text, file), file);
  } catch (const LoadError& e) {
    // This catch serves ParseJsonText; BuildFromJson returns its own errors as results.
    return BuildResult{nullptr, e.what(), {}};
  }
}

namespace {

// A scene document with every prefab use expanded: the roots as plain objects.
json ExpandScene(json doc, const std::string& file, const Resources& resources) {
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    throw LoadError(file + ": a scene file is an object {\"objects\": [...]}");
  // Keys beside "objects" are an error, so a misspelt one does not go unnoticed.
  for (auto& [key, value] : doc.items())
    if (key != "objects") throw LoadError(file + ": unknown key " + Quote(key));
  Expander expander(resources);
  json expanded = json::array();
  for (auto& node : doc["objects"]) expanded.push_back(expander.ExpandObject(std::move(node), file, ""));
  return expanded;
}

}  // namespace

BuildResult SceneBuilder::BuildFromJson(const std::string& name, nlohmann::json doc, const std::string& file) const {
  json expanded;
  try {
    expanded = ExpandScene(std::move(doc), file, resources_);
  } catch (const LoadError& e) {
    return BuildResult{nullptr, e.what(), {}};
  } catch (const std::exception& e) {
    return BuildResult{nullptr, file + ": " + e.what(), {}};
  }
  return BuildExpanded(name, expanded, file);
}

BuildResult SceneBuilder::BuildExpanded(const std::string& name, const nlohmann::json& expanded, const std::string& file) const {
  BuildResult result;
  try {
    Builder builder(registry_, resources_, result.warnings);
    auto scene = std::make_unique<Scene>(name);
    for (const auto& node : expanded) scene->AddRoot(builder.BuildObject(node, ""));
    builder.ConfigureAll();
    // The scene is handed over as the last step, so a result has either a complete scene or an
    // error, and a half-configured scene is dropped.
    result.scene = std::move(scene);
  } catch (const LoadError& e) {
    result.error = e.what();
  } catch (const std::exception& e) {
    result.error = file + ": " + e.what();
  }
  return result;
}

namespace {

// A scene as built, kept while the resources keep their lookups and copied at every later load of
// it: a copy costs a fraction of a build from the document, and no hook has run on the original,
// so the copy is the same scene field for field (object_copy.h).
struct BuiltScene {
  std::unique_ptr<Scene> scene;
  // These point at the objects `scene` owns, in the form CopyObjects takes; they live as long as
  // it does.
  std::vector<const GameObject*> roots;
  std::vector<std::string> warnings;
};

// Needs a result that has a scene, which BuildScene checks before the call.
std::shared_ptr<const BuiltScene> KeepBuilt(BuildResult built, const TypeRegistry& registry) {
  auto kept = std::make_shared<BuiltScene>();
  // The descriptors are found now, once: copies may then be made on two threads at once (the
  // loader's and the main one), and only read the original.
  std::function<void(const GameObject&)> find_types = [&](const GameObject& o) {
    for (const auto& c : o.components()) registry.FindFor(*c);
    for (const auto& child : o.children()) find_types(*child);
  };
  for (const auto& root : built.scene->roots()) {
    find_types(*root);
    kept->roots.push_back(root.get());
  }
  kept->scene = std::move(built.scene);
  kept->warnings = std::move(built.warnings);
  return kept;
}

BuildResult CopyOf(const BuiltScene& built, const TypeRegistry& registry) {
  BuildResult result;
  // The warnings are repeated with each copy, so a later load reports the same ones as the first.
  result.warnings = built.warnings;
  try {
    auto scene = std::make_unique<Scene>(built.scene->name());
    for (auto& root : CopyObjects(built.roots, registry)) scene->AddRoot(std::move(root));
    result.scene = std::move(scene);
  } catch (const std::exception& e) {
    result.error = "scenes/" + built.scene->name() + ".json: " + e.what();
  }
  return result;
}

}  // namespace

BuildResult SceneBuilder::BuildScene(const std::string& name) const {
  const std::string built_key = "built scene " + name;
  if (auto built = resources_.FindKept<BuiltScene>(built_key)) return CopyOf(*built, registry_);
  BuildResult result = BuildSceneFile(name);
  // A failed build is returned as it is and not kept here, so it is not served again as a built
  // scene.
  if (!result.scene || !resources_.is_keeping_lookups()) return result;
  // Even the first load gets a copy: if the original were handed out, hooks could change it and
  // later copies would start from that state.
  return CopyOf(*resources_.Keep(built_key, KeepBuilt(std::move(result), registry_)), registry_);
}

BuildResult SceneBuilder::BuildSceneFile(const std::string& name) const {
  auto path = resources_.FindScene(name);
  std::string file = "scenes/" + name + ".json";
  if (!path) return BuildResult{nullptr, "scene " + Quote(name) + " not found (" + file + ")", {}};
  std::shared_ptr<const json> expanded;
  try {
    // What is stored under this key is the document after expansion, with its prefabs already
    // merged in. The shared pointer also keeps it alive during BuildExpanded, whose queue of
    // fields points into it.
    expanded = resources_.KeptDocument("expanded " + file, [&] {
      std::optional<json> doc = resources_.ReadJson(*path, file);
      // A failure has to leave by an exception, as the lambda's result would be taken for the
      // document.
      if (!doc) throw LoadError(file + ": cannot be read");
      return ExpandScene(std::move(*doc), file, resources_);
    });
  } catch (const LoadError& e) {
    return BuildResult{nullptr, e.what(), {}};
  } catch (const std::exception& e) {
    return BuildResult{nullptr, file + ": " + e.what(), {}};
  }
  return BuildExpanded(name, *expanded, file);
}

}  // namespace pb
