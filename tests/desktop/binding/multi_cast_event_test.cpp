/*
 * Checks the multicast notify events. Listeners are keyed by an object pointer plus a member name,
 * and Add returns the listener's index while keeping one entry per key. Remove returns the removed
 * index or -1, and Notify calls the listeners in the order they were added. Changes a listener
 * makes during Notify count from the next Notify. An exception from a listener stops the round and
 * leaves the call.
 */
#include "desktop/binding/multi_cast_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace surpio::desk {
namespace {

using ::testing::ElementsAre;

// A listener that writes to a shared log, tagging each entry with its own name.
struct Page {
  std::vector<std::string>* Log;
  std::string Name;
  void NameChanged(const std::string& name) { Log->push_back(Name + ":" + name); }
};

TEST(MultiCastEvent, ListenersAreCalledInOrderOncePerKey) {
  std::vector<std::string> log;
  Page a{&log, "A"}, b{&log, "B"}, c{&log, "C"};
  TMultiStringNotifyEvent event;
  event.Notify("nobody");  // no listeners: nothing happens
  const auto listen = [&](Page& page) {
    return event.Add({&page, "NameChanged"},
                     [&page](const std::string& s) { page.NameChanged(s); });
  };
  EXPECT_EQ(listen(a), 0);
  EXPECT_EQ(listen(b), 1);
  EXPECT_EQ(listen(c), 2);
  EXPECT_EQ(listen(b), 1);  // the same listener again keeps one entry
  // The same object with another member is a listener of its own.
  EXPECT_EQ(event.Add({&a, "Other"}, [&](const std::string& s) { log.push_back("A2:" + s); }), 3);
  event.Notify("Boiler");
  EXPECT_THAT(log, ElementsAre("A:Boiler", "B:Boiler", "C:Boiler", "A2:Boiler"));
  // A known object with an unknown member name is no match.
  EXPECT_EQ(event.Remove({&c, "Unknown"}), -1);
  EXPECT_EQ(event.Remove({&b, "NameChanged"}), 1);
  EXPECT_EQ(event.GetListeners().size(), 3u);
}

TEST(MultiCastEvent, ChangesDuringANotificationCountFromTheNextOne) {
  TMultiIntegerNotifyEvent event;
  std::vector<std::string> log;
  const TListenerKey self{&log, "Self"};
  event.Add(self, [&](std::int32_t v) {
    log.push_back("self " + std::to_string(v));
    event.Remove(self);
    event.Add({&event, "Late"},
              [&](std::int32_t w) { log.push_back("late " + std::to_string(w)); });
  });
  event.Add({&log, "Second"}, [&](std::int32_t v) {
    log.push_back("second " + std::to_string(v));
    event.Remove({&log, "Second"});  // removed, but still called in this round
  });
  // Round 1 runs both listeners present at its start, although each removes itself. Late, added
  // during round 1, first runs in round 2, where it is the only listener left.
  event.Notify(1);
  event.Notify(2);
  EXPECT_THAT(log, ElementsAre("self 1", "second 1", "late 2"));
}

TEST(MultiCastEvent, ListenerExceptionEndsTheNotification) {
  TMultiIntegerNotifyEvent event;
  int after = 0;
  event.Add({&after, "Throws"}, [](std::int32_t) { throw std::runtime_error("listener"); });
  event.Add({&after, "After"}, [&](std::int32_t) { ++after; });
  EXPECT_THROW(event.Notify(5), std::runtime_error);
  // The second listener never ran, and both stay registered.
  EXPECT_EQ(after, 0);
  EXPECT_EQ(event.GetListeners().size(), 2u);
}

}  // namespace
}  // namespace surpio::desk
