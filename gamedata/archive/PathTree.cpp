/*
 * Keeps the tree as a vector of nodes, where node n sits at n - 1 and node 1 is the root. A map
 * from (parent, lower-case name) leads to the first child of that name. AddPath walks from the
 * root with the cursor, entering existing children and appending the rest. FindPath walks with
 * ChildNamed alone and leaves the cursor where it is.
 */
#include "PathTree.h"

#include "ArchiveText.h"

#include <cstring>

void PathTreeNode::Reset()
{
    number_ = 0;
    depth_ = 0;
    name_.clear();
    value_.clear();
}

void PathTreeNode::SetFields(std::int32_t number, std::int32_t depth, std::string name, std::vector<std::uint8_t> value)
{
    number_ = number;
    depth_ = depth;
    name_ = std::move(name);
    value_ = std::move(value);
}

std::int32_t PathTreeNode::RemoveChildAt(std::int32_t position)
{
    if (position < 1 || position > ChildCount())
        return 0;
    children_.erase(children_.begin() + (position - 1));
    return 1;
}

void PathTree::Reset()
{
    nodes_.clear();
    firstChild_.clear();
    // The fresh root has no name or value and is node 1, where lookups and appends start.
    nodes_.push_back(NewNode());
}

std::string PathTree::ChildKey(std::int32_t parent, std::string_view lowerName)
{
    // The key is the parent number's raw bytes in this machine's order, then the name. ChildNamed
    // must build the very same bytes.
    std::string key(sizeof parent, '\0');
    std::memcpy(key.data(), &parent, sizeof parent);
    key.append(lowerName);
    return key;
}

std::int32_t PathTree::AddChild(std::int32_t parent, std::string name, std::vector<std::uint8_t> value, std::int32_t depth)
{
    const std::string lower = LowerArchiveText(name);
    return Append(parent, lower, std::move(name), std::move(value), depth);
}

std::int32_t PathTree::Append(std::int32_t parent, std::string_view lowerName, std::string name,
                              std::vector<std::uint8_t> value, std::int32_t depth)
{
    const std::int32_t number = NodeCount() + 1;
    // try_emplace keeps an existing entry, so a later child of the same name under one parent is
    // stored but never found by name.
    firstChild_.try_emplace(ChildKey(parent, lowerName), number);
    PathTreeNode node = NewNode();
    node.SetParent(parent);
    node.SetFields(number, depth, std::move(name), std::move(value));
    nodes_.push_back(std::move(node));
    // The parent is indexed after push_back, so no reference into nodes_ is held across the
    // reallocation it may cause. The parent must already be a valid number.
    nodes_[std::size_t(parent - 1)].AddChild(number);
    return number;
}

std::int32_t PathTree::CursorChildCount() const
{
    return IsValidNode(cursor_) ? Node(cursor_).ChildCount() : 0;
}

std::int32_t PathTree::ChildNamed(std::int32_t parent, std::string_view lowerName) const
{
    char small[64];
    std::string large;
    std::string_view key;
    // Keys with up to 60 name bytes are built on the stack. The transparent hash and equal_to<>
    // let find take the string_view, so no string is made.
    if (sizeof parent + lowerName.size() <= sizeof small) {
        std::memcpy(small, &parent, sizeof parent);
        if (!lowerName.empty())
            std::memcpy(small + sizeof parent, lowerName.data(), lowerName.size());
        key = std::string_view(small, sizeof parent + lowerName.size());
    } else {
        large = ChildKey(parent, lowerName);
        key = large;
    }
    const auto it = firstChild_.find(key);
    return it == firstChild_.end() ? 0 : it->second;
}

std::int32_t PathTree::EnterChild(std::string_view name)
{
    const std::int32_t child = ChildNamed(cursor_, name);
    if (child == 0)
        return 0;
    cursor_ = child;
    return 1;
}

std::int32_t PathTree::AddPath(std::string_view path, const std::vector<std::uint8_t>& value)
{
    const std::string lower = LowerArchiveText(path);
    const auto parts = SplitArchivePath(lower);
    GoToRoot();
    bool following = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // Once one component is missing, every later one is new, so lookups stop. For example,
        // after "a\b", adding "a\c" enters a (node 2) and appends c as node 4 with depth 2.
        following = following && CursorChildCount() > 0 && EnterChild(parts[i]) == 1;
        if (!following)
            cursor_ = Append(cursor_, parts[i], std::string(parts[i]), last ? value : std::vector<std::uint8_t>{},
                             std::int32_t(i + 1));
        else if (last)
            nodes_[std::size_t(cursor_ - 1)].SetValue(value);
    }
    return cursor_;
}

std::int32_t PathTree::FindPath(std::string_view path) const
{
    const std::string lower = LowerArchiveText(path);
    std::int32_t node = 1;
    for (std::string_view part : SplitArchivePath(lower))
        if ((node = ChildNamed(node, part)) == 0)
            return 0;
    return node;
}

std::int32_t PathTree::IsValidNode(std::int32_t number) const
{
    return number >= 1 && number <= NodeCount() ? 1 : 0;
}

std::vector<std::string> PathTree::RootChildNames() const
{
    std::vector<std::string> names;
    for (std::int32_t child : Node(1).GetChildren())
        names.push_back(NodeName(child));
    return names;
}

std::vector<std::int32_t> PathTree::NodeChildren(std::int32_t number) const
{
    return IsValidNode(number) ? Node(number).GetChildren() : std::vector<std::int32_t>{};
}

std::int32_t PathTree::NodeParent(std::int32_t number) const
{
    return IsValidNode(number) ? Node(number).GetParent() : 0;
}
