// playback_order_tsan_test.cpp -- SetModuleOrder hammered from one thread while the sequencer
// runs row after row on another: every row played is where the song leads or the start of an
// order asked for, never a mix of a request and the song's own next position. Built in the
// ThreadSanitizer tree as well, where any data race fails it.
#include <atomic>
#include <set>
#include <thread>
#include <utility>

#include "player/player.h"
#include "tests/player_support.h"

namespace {

constexpr int Orders = 4;
constexpr int Rows = 64;

using OrderRequests = SongTest;

TEST_F(OrderRequests, EveryRowIsTheSongsNextOrTheStartOfARequestedOrder)
{
    // Four orders of 64-row patterns, one tick a row.
    xm::Module m;
    m.channels = 1;
    m.tempo = 1;
    m.orders = {0, 1, 2, 3};
    for (int p = 0; p < Orders; ++p)
        m.AddPattern(Rows);
    ASSERT_TRUE(Load(m));

    // Orders 1 and 3 in turn, a request every few hundred nanoseconds to a few microseconds,
    // so that requests land on every moment of the sequencer's row change, with pauses in
    // which the song runs on by itself.
    std::atomic<bool> done{false};
    std::thread requests([&done] {
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i) {
            SetModuleOrder(static_cast<std::uint16_t>(i % 2 ? 3 : 1));
            for (volatile int spin = 0; spin < i % 64 * 32; spin = spin + 1) {
            }
            if (i % 256 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    std::set<int> requested;
    int natural = 0;
    std::pair<int, int> played{0, 0};
    TickStep();
    for (int i = 0; i < 60000; ++i) {
        TickStep();
        std::pair<int, int> now{Player.order, Player.row};
        auto [order, row] = played;
        std::pair<int, int> next = row + 1 < Rows ? std::make_pair(order, row + 1)
                                                  : std::make_pair((order + 1) % Orders, 0);
        if (now == next) {
            ++natural;
        } else {
            requested.insert(now.first);
            ASSERT_EQ(now.second, 0) << "step " << i << " after " << order << ":" << row;
            ASSERT_TRUE(now.first == 1 || now.first == 3)
                << "step " << i << " after " << order << ":" << row;
        }
        played = now;
    }
    done.store(true);
    requests.join();
    // Both requests were played, and so was the song's own course.
    EXPECT_EQ(requested.size(), 2u);
    EXPECT_GT(natural, 0);
}

} // namespace
