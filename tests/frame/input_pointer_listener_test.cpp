// Pointer listeners: priority order, claiming, hover flags and id reuse.
#include "frame/pointer_listener.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

std::vector<std::string> calls;

// Registers itself on construction and is unregistered by the base destructor, so the lifetime of
// a probe decides whether it takes part in a dispatch.
class Probe : public PointerListener {
  public:
    Probe(std::string name, int32_t priority, bool claims = false)
        : name_(std::move(name)), claims_(claims) {
        // The priority is set first, so the listener is already ranked when it registers.
        SetPriority(priority);
        RegisterPointerListener(this);
    }
    int OnPointer(int32_t x, int32_t y) override {
        calls.push_back(name_ + "@" + std::to_string(x) + "," + std::to_string(y));
        // The base call marks the probe as hovered; its result is ignored because claims_ alone
        // decides the answer.
        PointerListener::OnPointer(x, y);
        return claims_ ? 1 : 0;
    }

  private:
    std::string name_;
    bool claims_;
};

class PointerDispatch : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        // The listener list is shared by the whole process, so one left over from an earlier test
        // would disturb both order and counts.
        ASSERT_EQ(GetPointerListenerCount(), 0);
    }
};

TEST_F(PointerDispatch, DescendingPriorityThenRegistrationOrder) {
    Probe a("a", 5), b("b", 5), low("low", -3), high("high", 9), c("c", 5);
    EXPECT_EQ(DispatchPointer(12, 34), 0);
    // The three probes with priority 5 keep their order of registration, even though low and high
    // were registered between b and c.
    EXPECT_THAT(calls, ElementsAre("high@12,34", "a@12,34", "b@12,34", "c@12,34", "low@12,34"));
    EXPECT_TRUE(low.IsHovered());
}

TEST_F(PointerDispatch, AClaimStopsTheDispatchAndLeavesTheRestUnhovered) {
    Probe first("first", 10), claimer("claimer", 8, true), later("later", 1);
    EXPECT_EQ(DispatchPointer(1, 2), 1);
    EXPECT_TRUE(first.IsHovered());
    EXPECT_TRUE(claimer.IsHovered());
    EXPECT_FALSE(later.IsHovered());

    // Hover flags are the current frame's: a listener reached before is reset first.
    auto top = std::make_unique<Probe>("top", 20, true);
    calls.clear();
    EXPECT_EQ(DispatchPointer(3, 4), 1);
    EXPECT_THAT(calls, ElementsAre("top@3,4"));
    // Neither probe was reached this time, so their flags must have been cleared by the dispatch
    // itself and not by their own OnPointer.
    EXPECT_FALSE(first.IsHovered());
    EXPECT_FALSE(claimer.IsHovered());
}

// Only exactly 1 claims.
class OddAnswer : public PointerListener {
  public:
    int OnPointer(int32_t, int32_t) override { return 2; }
};

TEST_F(PointerDispatch, OnlyOneClaims) {
    OddAnswer odd;
    RegisterPointerListener(&odd);
    Probe behind("behind", 0);
    // The answer 2 neither stops the round nor shows in the result, so the probe registered
    // afterwards is still called.
    EXPECT_EQ(DispatchPointer(0, 0), 0);
    EXPECT_THAT(calls, ElementsAre("behind@0,0"));
}

TEST_F(PointerDispatch, IdsOfUnregisteredListenersAreReusedLastFreedFirst) {
    auto a = std::make_unique<Probe>("a", 0);
    auto b = std::make_unique<Probe>("b", 0);
    auto c = std::make_unique<Probe>("c", 0);
    // The ids are copied now because both listeners are destroyed before the comparison.
    const int32_t id_a = a->ListenerId(), id_c = c->ListenerId();
    EXPECT_NE(id_a, b->ListenerId());
    a.reset();  // the destructor unregisters
    c.reset();
    EXPECT_EQ(GetPointerListenerCount(), 1);
    Probe d("d", 0), e("e", 0), f("f", 0);
    // Freed ids are handed out like a stack: a was released first and c second, so d gets c's id
    // and e gets a's. With both used up, f gets neither.
    EXPECT_EQ(d.ListenerId(), id_c);
    EXPECT_EQ(e.ListenerId(), id_a);
    EXPECT_NE(f.ListenerId(), id_a);
    EXPECT_NE(f.ListenerId(), id_c);
}

TEST_F(PointerDispatch, RegistrationTwiceAndUnregisteringTwiceChangeNothing) {
    Probe a("a", 0);
    const int32_t id = a.ListenerId();
    RegisterPointerListener(&a);
    EXPECT_EQ(a.ListenerId(), id);
    EXPECT_EQ(GetPointerListenerCount(), 1);
    UnregisterPointerListener(&a);
    UnregisterPointerListener(&a);
    // An id of -1 marks a listener that is not registered; unregistering again leaves it and the
    // count unchanged, which also covers the destructor's later call.
    EXPECT_EQ(a.ListenerId(), -1);
    EXPECT_EQ(GetPointerListenerCount(), 0);
    EXPECT_EQ(DispatchPointer(0, 0), 0);
    EXPECT_THAT(calls, ElementsAre());
}

}  // namespace
