// Order of the task list, the per-frame walk, dying one level per frame and shut-down.
#include "task/task_list.h"

#include <gmock/gmock.h>

#include "probe_task.h"

using ::testing::ElementsAre;

namespace {

using TaskListTest = TaskTreeTest;

TEST_F(TaskListTest, PreOrderWithNewestChildFirst) {
    ProbeTask* p = Top("P");
    ProbeTask* a = Child("A", p);
    ProbeTask* b = Child("B", p);
    ProbeTask* c = Child("C", b);
    Top("Q");
    Make("H")->AddFirst();

    EXPECT_THAT(Listed(), ElementsAre("H", "P", "B", "C", "A", "Q"));
    EXPECT_EQ(GetTaskList().Count(), 6);
    EXPECT_EQ(p->ChildCount(), 2);
    EXPECT_EQ(c->Depth(), 2);
    EXPECT_EQ(c->Parent(), b);
    EXPECT_EQ(a->Parent(), p);
    EXPECT_THAT(Frame(), ElementsAre("H", "P", "B", "C", "A", "Q"));
}

TEST_F(TaskListTest, InsertionsDuringTheWalk) {
    ProbeTask* first = Top("first");
    ProbeTask* second = Top("second");
    second->on_update = [&](ProbeTask& self) {
        Child("own-child", &self);   // right behind the running task: runs now
        Child("late-child", first);  // behind a task that already ran: next frame
        Top("tail");                 // at the tail: runs now
        Make("head")->AddFirst();    // in front: next frame
        self.on_update = nullptr;
        return 1;
    };

    EXPECT_THAT(Frame(), ElementsAre("first", "second", "own-child", "tail"));
    EXPECT_THAT(Frame(), ElementsAre("head", "first", "late-child", "second", "own-child", "tail"));
}

TEST_F(TaskListTest, NullOrMissingParentAndDoubleInsertLeaveTheListAlone) {
    ProbeTask* p = Top("P");
    ProbeTask* loose = Make("loose");
    loose->AttachTo(nullptr);
    EXPECT_FALSE(loose->IsInList());

    ProbeTask* orphan = Make("orphan");
    orphan->AttachTo(loose);  // the parent is not listed
    EXPECT_FALSE(orphan->IsInList());
    EXPECT_EQ(loose->ChildCount(), 0);

    ProbeTask* c = Child("C", p);
    c->AttachTo(p);
    c->AddFirst();
    p->AddLast();
    EXPECT_THAT(Listed(), ElementsAre("P", "C"));
    EXPECT_EQ(p->ChildCount(), 1);

    delete orphan;
    delete loose;
}

// A dead task is removed only in a pass after all its children were removed: one frame per
// level, deepest first.
TEST_F(TaskListTest, KilledTreeIsRemovedOneLevelPerFrame) {
    ProbeTask* p = Top("P");
    ProbeTask* c = Child("C", p);
    Child("G1", c);
    Child("G2", c);
    Top("other");

    p->Kill();
    EXPECT_FALSE(c->IsAlive());
    EXPECT_EQ(c->PauseCount(), Task::kKilledPauseCount);

    EXPECT_THAT(Frame(), ElementsAre("other", "~G2", "~G1"));
    EXPECT_EQ(c->ChildCount(), 0);
    EXPECT_THAT(Frame(), ElementsAre("other", "~C"));
    EXPECT_THAT(Frame(), ElementsAre("other", "~P"));
    EXPECT_THAT(Listed(), ElementsAre("other"));
    EXPECT_EQ(GetTaskList().Count(), 1);
}

TEST_F(TaskListTest, TaskKillingItselfWithAChildThatRunsLater) {
    ProbeTask* p = Top("P");
    Child("C", p);
    p->on_update = [](ProbeTask& self) {
        self.Kill();
        return 1;
    };

    EXPECT_THAT(Frame(), ElementsAre("P", "~C"));
    EXPECT_THAT(Frame(), ElementsAre("~P"));
    EXPECT_EQ(GetTaskList().Count(), 0);
}

// Update answering 0 kills the whole subtree, not only the task: its children stop running
// and the tree goes away level by level.
TEST_F(TaskListTest, UpdateAnsweringZeroKillsTheSubtree) {
    ProbeTask* p = Top("P");
    ProbeTask* c = Child("C", p);
    Child("G", c);
    p->log_draw = true;
    p->on_update = [](ProbeTask&) { return 0; };

    EXPECT_THAT(Frame(), ElementsAre("P", "~G"));  // not drawn; the children do not run
    EXPECT_FALSE(c->IsAlive());
    EXPECT_THAT(Frame(), ElementsAre("~C"));
    EXPECT_THAT(Frame(), ElementsAre("~P"));
}

TEST_F(TaskListTest, KillDescendantsSparesTheTaskAndItsSiblings) {
    ProbeTask* p = Top("P");
    ProbeTask* a = Child("A", p);
    Child("A1", a);
    ProbeTask* b = Child("B", p);

    a->KillDescendants();
    EXPECT_TRUE(a->IsAlive());
    EXPECT_TRUE(b->IsAlive());
    EXPECT_THAT(Frame(), ElementsAre("P", "B", "A", "~A1"));
    EXPECT_EQ(a->ChildCount(), 0);
}

class DestructorProbe : public ProbeTask {
  public:
    using ProbeTask::ProbeTask;
    ~DestructorProbe() override { listed_at_delete.push_back(GetTaskList().Count()); }
    static inline std::vector<int> listed_at_delete;
};

TEST_F(TaskListTest, KillAllTasksDeletesParentsBeforeChildren) {
    auto* root = new DestructorProbe("R", &log_);
    root->AddFirst();
    auto* mid = new DestructorProbe("M", &log_, root);
    mid->AttachToOwner();
    auto* leaf = new DestructorProbe("L", &log_, mid);
    leaf->AttachToOwner();
    Top("T");
    DestructorProbe::listed_at_delete.clear();

    log_.clear();
    KillAllTasks();

    // The children are deleted after their parents were freed; under the sanitizer any read
    // of a freed parent fails this test.
    EXPECT_THAT(log_, ElementsAre("~R", "~M", "~L", "~T"));
    EXPECT_THAT(DestructorProbe::listed_at_delete, ElementsAre(3, 2, 1));
    EXPECT_EQ(GetTaskList().Count(), 0);
    EXPECT_EQ(GetTaskList().Head(), nullptr);
    EXPECT_EQ(GetTaskList().Tail(), nullptr);
    EXPECT_THAT(Frame(), ElementsAre());
}

TEST_F(TaskListTest, RemoveTaskNodeAnswersTheNextTask) {
    Top("A");
    ProbeTask* b = Top("B");
    ProbeTask* c = Top("C");
    EXPECT_EQ(RemoveTaskNode(b), c);
    EXPECT_EQ(RemoveTaskNode(c), nullptr);
    EXPECT_THAT(Listed(), ElementsAre("A"));
    EXPECT_EQ(GetTaskList().Tail(), GetTaskList().Head());
}

}  // namespace
