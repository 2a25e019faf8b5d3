/*
 * Maintains the sorted node store, the toplevel number lookup and the species-wide node numbering.
 * Numbering comes after the nodes are complete, because a later insert does not renumber.
 */
#include "graph/graph.h"

#include <algorithm>

namespace trelvik {

namespace {
auto lowerBound(std::vector<Node>& nodes, int32_t key) {
    return std::lower_bound(nodes.begin(), nodes.end(), key,
                            [](const Node& n, int32_t k) { return n.key < k; });
}
}  // namespace

Node* NodeMap::find(int32_t key) {
    auto it = lowerBound(nodes, key);
    return (it != nodes.end() && it->key == key) ? &*it : nullptr;
}

const Node* NodeMap::find(int32_t key) const {
    return const_cast<NodeMap*>(this)->find(key);
}

bool NodeMap::insert(int32_t key, const Node& node) {
    auto it = (nodes.empty() || nodes.back().key < key) ? nodes.end() : lowerBound(nodes, key);
    if (it != nodes.end() && it->key == key) return false;
    // The new node has no edges: its empty range sits where the next node's starts.
    uint32_t at = it == nodes.end() ? static_cast<uint32_t>(edges.size()) : it->edgeFirst;
    Node copy = node;
    copy.key = key;
    copy.edgeFirst = at;
    copy.edgeSize = 0;
    // Later nodes keep their edgeFirst, as an empty range shifts no edges. Node pointers obtained
    // from find may dangle after this.
    nodes.insert(it, copy);
    return true;
}

bool NumberIndex::insert(int32_t number, int32_t index) {
    constexpr int32_t kDenseLimit = 1 << 26;
    if (lookup(number) != -1) return false;
    // The dense table grows only to numbers near its size: an empty one takes up to 1024, one of
    // 1000 entries up to 3024. A number put in the map stays there even if the table later grows
    // past it; its gap of -1 sends lookup on to the map.
    if (number >= 0 && number < kDenseLimit &&
        (static_cast<size_t>(number) < dense_.size() || number <= static_cast<int32_t>(dense_.size()) * 2 + 1024)) {
        if (static_cast<size_t>(number) >= dense_.size()) dense_.resize(static_cast<size_t>(number) + 1, -1);
        dense_[number] = index;
    } else {
        sparse_.emplace(number, index);
    }
    ++count_;
    return true;
}

void addToplevel(Species& species, Toplevel toplevel, OwnerCounter& owners) {
    toplevel.owner = owners.next();
    // The count before the append is the new toplevel's index, so toplevelCount must equal
    // toplevels.size() on entry.
    species.toplevelByNumber.insert(toplevel.number, species.toplevelCount);
    species.toplevels.push_back(std::move(toplevel));
    ++species.toplevelCount;
}

void numberSpeciesNodes(Species& species) {
    int32_t counter = 0;
    for (Toplevel& t : species.toplevels) {
        // Toplevels of 3, 0 and 2 nodes start at 0, 3 and 3. Keys stay untouched, so find still
        // works by anchor afterwards.
        t.firstNode = counter;
        for (Node& n : t.nodes.nodes) n.anchor = counter++;
    }
}

}  // namespace trelvik
