#pragma once
// An ordered set of named clips. Libraries share their clips: `copy` gives a new list that points
// at the same clips, so an edit that must not reach the source replaces a clip by its copy.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/clip.h"

namespace velkora::render {

class ClipLibrary {
public:
    std::size_t size() const { return clips_.size(); }
    bool has(const std::string& name) const { return index_of(name) >= 0; }
    std::shared_ptr<Clip> get(const std::string& name) const;
    const std::vector<std::shared_ptr<Clip>>& clips() const { return clips_; }
    std::vector<std::string> names() const;
    // Adds a clip, or puts it in place of the clip of the same name (keeping that one's place).
    void add(std::shared_ptr<Clip> clip);
    bool remove(const std::string& name);
    std::shared_ptr<ClipLibrary> copy() const { return std::make_shared<ClipLibrary>(*this); }
    // Bumped when clips are added, replaced or removed.
    std::uint64_t revision() const { return revision_; }

    // Our clip library file ("velkora-clip-library", version 1): null with a French message in
    // `error` when the file is missing or malformed.
    static std::shared_ptr<ClipLibrary> from_json(const nlohmann::json& doc, std::string* error = nullptr);
    static std::shared_ptr<ClipLibrary> load(const std::string& path, std::string* error = nullptr);

private:
    int index_of(const std::string& name) const;
    std::vector<std::shared_ptr<Clip>> clips_;
    std::uint64_t revision_ = 0;
};

} // namespace velkora::render
