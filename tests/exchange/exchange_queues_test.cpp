#include <algorithm>
#include <random>

#include "exchange/queue_wire.h"
#include "exchange_fixture.h"

namespace trelvik {
namespace {

using exchange_test::ExchangeTest;

TEST(QueueWire, PacksOffsetHighAndLengthLow) {
    struct Case {
        int16_t offset, length;
        int32_t word;
    } cases[] = {
        {-5, 61, -327619}, {0, 0, 0}, {1, 0, 65536}, {0, -1, 65535}, {-1, -1, -1}, {32767, 32767, 2147450879},
        {-32768, 0, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packHalves(c.offset, c.length), c.word);
        EXPECT_EQ(upperHalf(c.word), c.offset);
        EXPECT_EQ(lowerHalf(c.word), c.length);
    }
    QueuedEdge record{1, 2, -3, 4, 5, 6, 61, -5, 7, -32768};
    int32_t wire[kRecordInts];
    packRecord(record, wire);
    EXPECT_EQ(wire[6], -327619);
    QueuedEdge back = unpackRecord(wire);
    EXPECT_FALSE(queuedEdgeOrder(record, back));
    EXPECT_FALSE(queuedEdgeOrder(back, record));
    EXPECT_EQ(back.fromOffset, -32768);
}

// Fields in order of priority; raising one makes a record come first, even
// when every later field says otherwise.
TEST(QueuedEdgeOrder, GreaterRecordFirstFieldByField) {
    using Raise = void (*)(QueuedEdge&);
    const Raise fields[] = {
        [](QueuedEdge& r) { ++r.toSpecies; },    [](QueuedEdge& r) { ++r.toToplevel; },
        [](QueuedEdge& r) { ++r.toAnchor; },     [](QueuedEdge& r) { ++r.toOffset; },
        [](QueuedEdge& r) { ++r.toLength; },     [](QueuedEdge& r) { ++r.fromSpecies; },
        [](QueuedEdge& r) { ++r.fromToplevel; }, [](QueuedEdge& r) { ++r.fromAnchor; },
        [](QueuedEdge& r) { ++r.fromOffset; },   [](QueuedEdge& r) { ++r.fromLength; },
    };
    const QueuedEdge base{5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    for (size_t i = 0; i < std::size(fields); ++i) {
        QueuedEdge greater = base;
        QueuedEdge lesser = base;
        fields[i](greater);
        for (size_t later = i + 1; later < std::size(fields); ++later) fields[later](lesser);
        EXPECT_TRUE(queuedEdgeOrder(greater, lesser)) << i;
        EXPECT_FALSE(queuedEdgeOrder(lesser, greater)) << i;
    }
    QueuedEdge negative = base;
    negative.toAnchor = -900;
    EXPECT_TRUE(queuedEdgeOrder(base, negative));
    EXPECT_FALSE(queuedEdgeOrder(base, base));
}

// The queue must hold the records in the order one sort of them gives.
void expectOneSortOrder(const QueueRecords& queue, QueueRecords records) {
    std::sort(records.begin(), records.end(), queuedEdgeOrder);
    ASSERT_EQ(queue.size(), records.size());
    for (size_t i = 0; i < queue.size(); ++i)
        ASSERT_FALSE(queuedEdgeOrder(queue[i], records[i]) || queuedEdgeOrder(records[i], queue[i])) << i;
}

// Records of known toplevels take the bucketed path: many per toplevel, with
// anchors of both signs spread over several bytes and many ties.
TEST_F(ExchangeTest, SortsLargeQueuesOfKnownToplevelsLikeOneSort) {
    addSpecies(3);
    addSpecies(2);
    EdgeQueues queues(1, group.rank);
    std::mt19937 random(11);
    auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
    QueueRecords records;
    for (int i = 0; i < 20000; ++i) {
        int32_t species = pick(2);
        int32_t anchor = pick(4) == 0 ? pick(20) - 10 : (pick(2) ? 1 : -1) * pick(3000000);
        records.push_back(QueuedEdge{species, pick(species == 0 ? 3 : 2), anchor, pick(2), pick(2), pick(9) - 4,
                                     static_cast<int16_t>(pick(3)), static_cast<int16_t>(pick(3) - 1),
                                     static_cast<int16_t>(pick(3)), static_cast<int16_t>(pick(3) - 1)});
    }
    queues.ownQueue() = records;
    exchange(queues);
    expectOneSortOrder(queues.ownQueue(), records);
}

// Queueing lays the own queue out by near toplevel, greatest first, and the
// exchange stage then sorts within those buckets; the result must be the one
// sort of the whole queue.
TEST_F(ExchangeTest, QueuedInBucketsSortsLikeOneSort) {
    addSpecies(3);
    addSpecies(2);
    std::mt19937 random(5);
    auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
    for (int i = 0; i < 1500; ++i) {
        const int32_t s1 = pick(2), s2 = pick(2);
        const int32_t t1 = pick(s1 == 0 ? 3 : 2), t2 = pick(s2 == 0 ? 3 : 2);
        const int32_t start1 = 1 + pick(50) * 40, start2 = 1 + pick(50) * 40;
        addHit(s1, t1, start1, start1 + pick(30), s2, t2, start2, start2 + pick(30));
    }
    EdgeQueues queues(1, group.rank);
    queueOutbound(queues);
    ASSERT_FALSE(queues.ownBucketEnds.empty());
    QueueRecords records = queues.ownQueue();
    exchange(queues);
    expectOneSortOrder(queues.ownQueue(), records);
}

TEST_F(ExchangeTest, WithoutMpiExchangeOnlySortsTheOwnQueue) {
    group.count = 3;  // not in force without MPI
    EdgeQueues queues(1, group.rank);
    std::mt19937 random(7);
    QueueRecords records;
    for (int i = 0; i < 500; ++i) {
        auto v = [&] { return static_cast<int32_t>(random() % 5) - 2; };
        records.push_back(QueuedEdge{v(), v(), v(), v(), v(), v(), static_cast<int16_t>(v()),
                                     static_cast<int16_t>(v()), static_cast<int16_t>(v()),
                                     static_cast<int16_t>(v())});
    }
    queues.ownQueue() = records;
    exchange(queues);
    auto& own = queues.ownQueue();
    ASSERT_EQ(own.size(), records.size());
    EXPECT_TRUE(std::is_sorted(own.begin(), own.end(), queuedEdgeOrder));
    std::sort(records.begin(), records.end(), queuedEdgeOrder);
    for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_FALSE(queuedEdgeOrder(own[i], records[i]) || queuedEdgeOrder(records[i], own[i])) << i;
    }
}

}  // namespace
}  // namespace trelvik

namespace trelvik {
namespace {

// Fields of a node's edge order in priority; a smaller field puts the edge
// first whatever the later fields say, with signed comparisons throughout.
TEST(EdgeOrder, SmallerEdgeFirstFieldByField) {
    using Lower = void (*)(Edge&);
    const Lower fields[] = {
        [](Edge& e) { e.toSpecies = -e.toSpecies; }, [](Edge& e) { e.toToplevel = -e.toToplevel; },
        [](Edge& e) { e.toAnchor = -e.toAnchor; },   [](Edge& e) { e.toOffset = -e.toOffset; },
        [](Edge& e) { e.toLength = -e.toLength; },   [](Edge& e) { e.fromOffset = -e.fromOffset; },
        [](Edge& e) { e.fromLength = -e.fromLength; },
    };
    const Edge base{.toSpecies = 5, .toToplevel = 5, .toAnchor = 5, .fromLength = 5,
                    .fromOffset = 5, .toLength = 5, .toOffset = 5};
    for (size_t i = 0; i < std::size(fields); ++i) {
        Edge smaller = base;
        Edge greater = base;
        fields[i](smaller);
        for (size_t later = i + 1; later < std::size(fields); ++later) fields[later](greater);
        EXPECT_TRUE(edgeOrder(smaller, greater)) << i;
        EXPECT_FALSE(edgeOrder(greater, smaller)) << i;
    }
}

}  // namespace
}  // namespace trelvik
