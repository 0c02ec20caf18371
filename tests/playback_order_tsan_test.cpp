// playback_order_tsan_test.cpp -- SetModuleOrder hammered from one thread while the sequencer
// runs row after row on another: every row played is where the song leads or the start of an
// order asked for, never a mix of a request and the song's own next position. Built in the
// ThreadSanitizer tree as well, where any data race fails it.
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "player/player.h"
#include "player/song.h"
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

    // Orders 1 and 3 in turn, a request every few nanoseconds to a microsecond, so that
    // requests land on every moment of the sequencer's row change, and the song also runs on
    // by itself between the sparser ones.
    std::atomic<bool> done{false};
    std::thread requests([&done] {
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i) {
            SetModuleOrder(static_cast<std::uint16_t>(i % 2 ? 3 : 1));
            for (int spin = 0; spin < i % 64 * 32; ++spin)
                std::atomic_signal_fence(std::memory_order_seq_cst); // a wait the compiler keeps
        }
    });

    std::set<int> requested;
    int natural = 0;
    std::string wrong; // the first row that is neither
    while (Shared.orderRequest.load() == NoOrderRequest)
        std::this_thread::yield(); // the requests have begun
    TickStep();
    std::pair<int, int> played{Player.order, Player.row};
    // 300000 rows at least, and on until both requests and the song's own course were seen
    // (a busy machine may hold the requesting thread back for a while).
    for (int i = 0; wrong.empty() && i < 20000000; ++i) {
        if (i >= 300000 && requested.size() == 2 && natural > 1000) break;
        TickStep();
        std::pair<int, int> now{Player.order, Player.row};
        auto [order, row] = played;
        std::pair<int, int> next = row + 1 < Rows ? std::make_pair(order, row + 1)
                                                  : std::make_pair((order + 1) % Orders, 0);
        if (now == next)
            ++natural;
        else if (now.second == 0 && (now.first == 1 || now.first == 3))
            requested.insert(now.first);
        else
            wrong = std::to_string(now.first) + ":" + std::to_string(now.second) + " after " +
                    std::to_string(order) + ":" + std::to_string(row) + " at step " +
                    std::to_string(i);
        played = now;
    }
    done.store(true);
    requests.join();
    EXPECT_EQ(wrong, "");
    // Both requests were played, and so was the song's own course.
    EXPECT_EQ(requested.size(), 2u);
    EXPECT_GT(natural, 1000);
}

} // namespace
