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

TEST_F(ExchangeTest, WithoutMpiExchangeOnlySortsTheOwnQueue) {
    context.processCount = 3;  // not in force without MPI
    EdgeQueues queues(1);
    std::mt19937 random(7);
    std::vector<QueuedEdge> records;
    for (int i = 0; i < 500; ++i) {
        auto v = [&] { return static_cast<int32_t>(random() % 5) - 2; };
        records.push_back(QueuedEdge{v(), v(), v(), v(), v(), v(), static_cast<int16_t>(v()),
                                     static_cast<int16_t>(v()), static_cast<int16_t>(v()),
                                     static_cast<int16_t>(v())});
    }
    queues.ownQueue() = records;
    queues.exchange();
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
