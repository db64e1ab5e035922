// The mouse cursor task: hidden until a shape is set, its cut follows the pointer with its
// origin as hot spot and lies over everything; shape numbers outside 0-2 are ignored.
#include "render2d/mouse_cursor_task.h"

#include "frame/input_fixture.h"
#include "render2d/screen_layer_token.h"
#include "render_fixture.h"
#include "task/task_list.h"

namespace {

using render_test::Bmp24;

class MouseCursorTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        render_.SetUpForCursor();
    }
    void TearDown() override {
        KillAllTasks();
        render_.TearDownForCursor();
        InputTest::TearDown();
    }

    // The render fixture's device and files, driven from here.
    class Render : public RenderTest {
      public:
        void TestBody() override {}
        void SetUpForCursor() { SetUp(); }
        void TearDownForCursor() { TearDown(); }
        using RenderTest::At;
        using RenderTest::DrawFrame;
        using RenderTest::Put;
        using RenderTest::queue_;
    };

    // One game frame: input, queue reset, tasks, drawing.
    void GameFrame() {
        Frame();
        RenderModules::UpdateAll();
        RunAllTasks();
        render_.DrawFrame();
    }

    Render render_;
};

TEST_F(MouseCursorTest, CursorFollowsThePointerOverEverything) {
    render_.Put("cursor.bmp",
                Bmp24(32, 32, [](int x, int) { return x < 16 ? 0xFF00FFu : 0x00FF00u; }));
    render_.Put("grey.bmp", Bmp24(640, 480, [](int, int) { return 0x404040u; }));
    ASSERT_EQ(render_.queue_->LoadPicture(15, "cursor.bmp"), 1);
    ASSERT_EQ(render_.queue_->LoadPicture(6, "grey.bmp"), 1);
    ASSERT_EQ(render_.queue_->SetCut(15, 0, 0, 0, 8, 8, -4, -4), 1);
    ASSERT_EQ(render_.queue_->SetCut(15, 1, 16, 0, 8, 8, 0, 0), 1);

    auto* cursor = new MouseCursorTask();
    cursor->AddLast();
    EXPECT_EQ(CurrentMouseCursor(), cursor);
    class Cover : public Task {
      public:
        void Draw() override {
            SpriteDrawer::DrawScreenImage(6, 255, 255, 255, 255, 1.0f, 0, 0);
            token.DrawColorLayer(0, 255, 255, 255, 255);
        }
        ScreenLayerToken token;
    };
    auto* cover = new Cover();
    cover->token.Activate();
    cover->AddLast();  // runs after the cursor, still drawn under it

    MoveTo(100, 100);
    GameFrame();
    EXPECT_EQ(render_.At(100, 100), 0xFFFFFFu);  // no shape yet: nothing drawn

    SetCursorShapeCut(0, 15, 0);
    SetCursorShapeCut(1, 15, 1);
    SetCursorShapeCut(3, 15, 1);  // ignored
    MoveTo(200, 150);
    GameFrame();
    EXPECT_EQ(render_.At(196, 146), 0xFF00FFu);
    EXPECT_EQ(render_.At(203, 153), 0xFF00FFu);
    EXPECT_EQ(render_.At(195, 146), 0xFFFFFFu);
    EXPECT_EQ(render_.At(204, 153), 0xFFFFFFu);

    SetCursorShape(1);
    SetCursorShape(5);  // ignored
    EXPECT_EQ(cursor->CurrentShape(), 1);
    MoveTo(300, 50);
    GameFrame();
    EXPECT_EQ(render_.At(300, 50), 0x00FF00u);
    EXPECT_EQ(render_.At(307, 57), 0x00FF00u);
    EXPECT_EQ(render_.At(200, 150), 0xFFFFFFu);

    // A shape never set is not drawn while another one is.
    SetCursorShape(2);
    GameFrame();
    EXPECT_EQ(render_.At(300, 50), 0xFFFFFFu);

    KillAllTasks();
    EXPECT_EQ(CurrentMouseCursor(), nullptr);
    SetCursorShape(0);  // no cursor: nothing happens
}

}  // namespace
