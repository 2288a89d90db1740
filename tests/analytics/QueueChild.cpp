// The kill test's game: the analytics client over a documents folder, queueing events in a loop
// against the collector and bulk-sending now and then. After each event is queued and its file written
// (the writer thread flushed) it prints the event's id, so the test knows what was queued before the kill.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/net/CurlHttpClient.h"
#include "services/analytics/CountlyClient.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: analytics_queue_child DOCUMENTS URL FIRST-ID COUNT\n");
        return 2;
    }
    engine::Backends b;
    b.files = std::make_unique<engine::Files>(argv[1], argv[1]);
    engine::DeviceValues device;
    device.identifier = "kill-device-7";
    b.device = std::make_unique<engine::DeviceInfo>(device);
    b.http = std::make_unique<engine::CurlHttpClient>();
    engine::Runtime rt(engine::Runtime::Mode::Virtual, 1, std::move(b));
    slots::CountlyClient countly(rt,
                                 {argv[2], "0123456789abcdef0123456789abcdef01234567", "https://a.example"},
                                 [] { return slots::PlayerView{}; });
    rt.events().emit(slots::kCountlyListener, slots::CountlyListenerEvent{"init"});
    const long first = std::stol(argv[3]), count = std::stol(argv[4]);
    for (long i = 0; count < 0 || i < count; ++i) {
        const long id = first + i;
        slots::CountlyListenerEvent e{"recordEvent",
                                      {{"key", "Kill"}, {"count", 1}, {"segmentation", {{"id", id}}}}};
        e.forceSend = i % 4 == 3;
        rt.events().emit(slots::kCountlyListener, e);
        countly.flushQueue();  // the file is written on a thread of its own: the id is told once it is on disk
        const std::string line = std::to_string(id) + "\n";
        if (::write(1, line.data(), line.size()) < 0) return 1;
        rt.advance(250);
    }
    // A bounded run (the last one) lets everything queued leave before it stops.
    for (int round = 0; round < 40 && (rt.http().inFlight() > 0 || countly.queue().total() > 0); ++round) {
        rt.http().waitForReplies(2000);
        countly.flushQueue();
        rt.advance(100);
        if (rt.http().inFlight() == 0)
            rt.events().emit(slots::kCountlyListener, slots::CountlyListenerEvent{"flush", {}, {}, true});
    }
    return countly.queue().total() == 0 ? 0 : 3;
}
