// A tree of lower-case path components kept as a flat node list (node numbers are 1-based
// positions; node 1 is the root). BsaReader makes one of its folder paths for browsing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class PathTreeNode {
public:
    void Reset();
    void SetFields(std::int32_t number, std::int32_t depth, std::string name, std::vector<std::uint8_t> value);
    void SetValue(std::vector<std::uint8_t> value) { value_ = std::move(value); }
    std::int32_t GetIndex() const { return number_; }
    std::int32_t GetDepth() const { return depth_; }
    const std::string& GetName() const { return name_; }
    const std::vector<std::uint8_t>& GetValue() const { return value_; }
    std::int32_t GetParent() const { return parent_; }
    void SetParent(std::int32_t number) { parent_ = number; }
    const std::vector<std::int32_t>& GetChildren() const { return children_; }
    void AddChild(std::int32_t number) { children_.push_back(number); }
    std::int32_t ChildCount() const { return std::int32_t(children_.size()); }
    // position is 1-based; the caller keeps it valid.
    std::int32_t ChildAt(std::int32_t position) const { return children_[std::size_t(position - 1)]; }
    void SetChildAt(std::int32_t position, std::int32_t number) { children_[std::size_t(position - 1)] = number; }
    // 1 when 1 <= position <= count (the entry is removed), else 0.
    std::int32_t RemoveChildAt(std::int32_t position);
    void ClearChildren() { children_.clear(); }

private:
    std::int32_t number_ = 0;
    std::int32_t depth_ = 0;
    std::string name_;
    std::vector<std::uint8_t> value_;
    std::int32_t parent_ = 0;
    std::vector<std::int32_t> children_;
};

class PathTree {
public:
    PathTree() { Reset(); }

    static PathTreeNode NewNode() { return {}; }
    // Leaves the root alone; the cursor is not moved.
    void Reset();
    // Adds the lower-cased components of path below the root and stores value in the last
    // one; returns its number (the root, storing nothing, when path has no components).
    std::int32_t AddPath(std::string_view path, const std::vector<std::uint8_t>& value);
    // The node of path (case ignored); 0 when a component is missing. A lookup moves no
    // cursor, so two threads may look up at once.
    std::int32_t FindPath(std::string_view path) const;
    // Appends a node under parent (a valid node); returns the new node's number.
    std::int32_t AddChild(std::int32_t parent, std::string name, std::vector<std::uint8_t> value, std::int32_t depth);
    void GoToRoot() { cursor_ = 1; }
    std::int32_t Cursor() const { return cursor_; }
    std::int32_t CursorChildCount() const;
    // Moves the cursor to its child of that (lower-case) name: 1, or 0 with the cursor kept.
    std::int32_t EnterChild(std::string_view name);
    std::int32_t IsValidNode(std::int32_t number) const;
    std::int32_t NodeCount() const { return std::int32_t(nodes_.size()); }
    // The accessors below take valid numbers.
    const std::string& NodeName(std::int32_t number) const { return Node(number).GetName(); }
    const std::vector<std::uint8_t>& NodeValue(std::int32_t number) const { return Node(number).GetValue(); }
    std::int32_t NodeDepth(std::int32_t number) const { return Node(number).GetDepth(); }
    std::vector<std::string> RootChildNames() const;
    // The child numbers; empty for an invalid number.
    std::vector<std::int32_t> NodeChildren(std::int32_t number) const;
    // 0 for an invalid number.
    std::int32_t NodeParent(std::int32_t number) const;

private:
    const PathTreeNode& Node(std::int32_t number) const { return nodes_[std::size_t(number - 1)]; }
    static std::string ChildKey(std::int32_t parent, std::string_view lowerName);
    // The child of that lower-case name under parent; 0 when none.
    std::int32_t ChildNamed(std::int32_t parent, std::string_view lowerName) const;
    // AddChild with the name's lower-case form given.
    std::int32_t Append(std::int32_t parent, std::string_view lowerName, std::string name,
                        std::vector<std::uint8_t> value, std::int32_t depth);

    // Looked up by string_view, so a lookup builds no string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::vector<PathTreeNode> nodes_;
    // (parent, lower-case name) -> the first child of that name, so a walk does not scan
    // every sibling (archives with many folders under one parent).
    std::unordered_map<std::string, std::int32_t, KeyHash, std::equal_to<>> firstChild_;
    std::int32_t cursor_ = 0;
};
