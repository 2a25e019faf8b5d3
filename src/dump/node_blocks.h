// The walk over the node lines of one toplevel block of a dump node file,
// shared by the rebuild, the star files and the hub file. Each of the three
// has always worded its failures a little differently, and keeps its words.
#pragma once

#include <cstdint>
#include <string_view>

#include "dump/dump_lines.h"
#include "dump/dump_reader.h"
#include "graph/graph.h"
#include "io/report_line.h"

namespace trelvik {

enum class NodeBlockWording { rebuild, star, hub };

// Where the block lies: species index, toplevel index, section.
struct NodeBlockPlace {
    int32_t species = 0;
    int32_t toplevel = 0;
    int32_t section = 0;
};

// Reads `count` node lines, each followed by its edge lines, handing them to
// `visitor`:
//   const Node* expected(int32_t c): the node the c-th line must describe,
//     or nullptr when the block is read without one;
//   bool accept(const NodeLine& line, int32_t c): false rejects the line;
//   static constexpr bool kReadsEdges: edge lines are handed over, or
//     passed over unread;
//   bool edge(std::string_view line, int32_t c, int32_t j): false rejects
//     the j-th edge line (0-based) of node c;
//   void nodeDone(int32_t c): node c and its edges are read.
// False after the message of the first failure.
template <typename Visitor>
bool walkNodeBlock(DumpReader& in, const NodeBlockPlace& at, const Toplevel& toplevel, int32_t count,
                   NodeBlockWording wording, Visitor& visitor) {
    const int32_t s = at.species;
    const int32_t t = at.toplevel;
    const int32_t m = at.section;
    std::string_view line;
    int32_t c = 0;
    for (; c < count; ++c) {
        const Node* known = visitor.expected(c);
        if (in.next(line) != LineRead::ok) {
            in.noteFailure(false);
            if (wording == NodeBlockWording::hub) {
                reportLine("Node ", known != nullptr ? known->key : 0, " error: sp=", s, " tl=", t, " m=", m);
                return false;
            }
            break;
        }
        NodeLine parsed;
        if (!parseNodeLine(line, parsed) || !visitor.accept(parsed, c)) {
            in.noteFailure(true);
            reportLine("Node line error: sp=", parsed.species, "/", s, " tl=", parsed.toplevel, "/", t, " m=", m,
                       " #=", parsed.position, "/", c + 1);
            return false;
        }
        int64_t edgesRead = 0;
        bool edgesComplete = true;
        if constexpr (Visitor::kReadsEdges) {
            for (; edgesRead < parsed.edgeCount; ++edgesRead) {
                if (in.next(line) != LineRead::ok) {
                    in.noteFailure(false);
                    break;
                }
                if (!visitor.edge(line, c, static_cast<int32_t>(edgesRead))) {
                    in.noteFailure(true);
                    break;
                }
            }
            edgesComplete = edgesRead == parsed.edgeCount;
        } else {
            edgesComplete = in.skip(parsed.edgeCount, edgesRead) == LineRead::ok;
            if (!edgesComplete) in.noteFailure(false);
        }
        if (!edgesComplete) {
            const int32_t sp = s;
            const int32_t tl = t;
            const int64_t number = int64_t{toplevel.firstNode} + c + 1;
            switch (wording) {
            case NodeBlockWording::rebuild:
                reportLine("Edge ", edgesRead + 1, " error: sp=", sp, " tl=", tl, " anchor=", parsed.anchor,
                           " #=", c + 1, "(", number, ") m=", m);
                break;
            case NodeBlockWording::star:
                reportLine("Edge ", edgesRead + 1, " error from: sp=", sp, " tl=", tl, " anchor=", parsed.anchor,
                           " #=", c + 1, "(", number, ") m=", m);
                break;
            case NodeBlockWording::hub:
                reportLine("Edge ", edgesRead + 1, " error from: sp=", sp, " tl=", tl, " anchor=", parsed.anchor,
                           " (#", number, ") m=", m);
                break;
            }
            return false;
        }
        visitor.nodeDone(c);
    }
    // A block read by its nodes in memory ends with them; otherwise it must
    // hold every node its toplevel line announced.
    if (wording != NodeBlockWording::hub && c < toplevel.nodeCount) {
        if (wording == NodeBlockWording::rebuild)
            reportLine("Node ", c + 1, " error: sp", s, " tl=", t, " m=", m);
        else
            reportLine("Node ", c + 1, " error: sp=", s, " tl=", t, " m=", m);
        return false;
    }
    return true;
}

// The node line describes `node`, a node of the toplevel at `at`, exactly
// (the line's position is not compared).
inline bool nodeLineMatches(const NodeLine& line, const NodeBlockPlace& at, const Node& node) {
    return line.anchor == node.key && line.species == at.species && line.toplevel == at.toplevel &&
           line.left == node.left && line.right == node.right && line.begin == node.begin && line.end == node.end &&
           line.edgeCount == node.edgeCount;
}

}  // namespace trelvik
