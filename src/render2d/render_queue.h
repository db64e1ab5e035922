// The one draw queue: sixteen picture sheets (each a tiled picture, an optional sheet texture
// and a cut table), the two text canvases on the textures of sheets 0 and 1, fixed pools of
// draw commands handed out per frame, and three depth-sorted lists. Emptied before the tasks
// run and drawn once after them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "render2d/cut_table.h"
#include "render2d/depth_sorted_list.h"
#include "render2d/picture_command.h"
#include "render2d/render_module.h"
#include "render2d/screen_quad_command.h"
#include "render2d/text_canvas.h"
#include "render2d/tiled_picture.h"
#include "scene3d/mesh_command.h"
#include "scene3d/model_command.h"
#include "scene3d/model_slot.h"
#include "scene3d/object_command.h"
#include "scene3d/world_quad_command.h"

class RenderQueue : public RenderModule {
  public:
    static constexpr int kSheetCount = 16;
    static constexpr int kLayerCount = 3;
    static constexpr int kCanvasCount = 2;
    static constexpr int kScreenQuadPoolSize = 512;
    static constexpr int kPicturePoolSize = 256;
    static constexpr int kWorldQuadPoolSize = 512;
    static constexpr int kModelPoolSize = 256;
    static constexpr int kMeshPoolSize = 256;
    static constexpr int kObjectPoolSize = 256;
    enum CommandType : std::int32_t {
        kWorldQuad = 0,
        kModel = 1,
        kScreenQuad = 2,
        kMesh = 3,
        kObject = 4,
        kPicture = 5,
    };

    RenderQueue();

    // Sheet textures of sheets 0 and 1 for the canvases, the tile size from the device, and
    // registration as a render module. 1.
    int Init(std::uint32_t priority);
    int Register(std::uint32_t priority) override { return Init(priority); }
    void Update() override { Reset(); }
    void Draw() override { Render(); }

    // Empties every list and pool.
    void Reset();
    // Draws the lists: layer 0 and 2 far to near, layer 1 near to far.
    void Render();

    // Null once this frame's pool is used up.
    ScreenQuadCommand* AllocScreenQuad(std::int32_t* index);
    PictureCommand* AllocPicture(std::int32_t* index);
    WorldQuadCommand* AllocWorldQuad(std::int32_t* index);
    ModelCommand* AllocModel(std::int32_t* index);
    MeshCommand* AllocMesh(std::int32_t* index);
    ObjectCommand* AllocObject(std::int32_t* index);
    void QueueScreenQuad(std::int32_t layer, std::int32_t index, float key);
    void QueuePicture(std::int32_t layer, std::int32_t index, float key);
    // Nothing for a layer outside 0-2.
    void Insert(std::int32_t layer, std::int32_t type, std::int32_t index, float key);

    // Sheet operations; a sheet outside 0-15 does nothing and gives 0.
    int CreateSheetTexture(std::int32_t sheet, int width, int height, D3DPOOL pool);
    void RefreshSheetSize(std::int32_t sheet);
    int LoadPicture(std::int32_t sheet, const std::string& name);
    int LoadTexCut(std::int32_t sheet, const std::string& name);
    int SetCut(std::int32_t sheet, std::int32_t index, std::int32_t x, std::int32_t y,
               std::int32_t w, std::int32_t h, std::int32_t origin_x, std::int32_t origin_y);
    void ClearCuts(std::int32_t sheet);
    // The getters leave the out-parameters as they are for a cut that does not exist.
    void GetCutPos(std::int32_t sheet, std::int32_t cut, std::int32_t& x, std::int32_t& y) const;
    void GetCutOrigin(std::int32_t sheet, std::int32_t cut, std::int32_t& x, std::int32_t& y) const;
    void GetCutSize(std::int32_t sheet, std::int32_t cut, std::int32_t& w, std::int32_t& h) const;
    // Writes the cut's UVs into four vertices of the format, starting at the first vertex's u.
    void SetQuadUVs(std::int32_t sheet, std::int32_t cut, float* first_u, DWORD fvf) const;
    void GetSheetSize(std::int32_t sheet, std::int32_t& width, std::int32_t& height) const;
    // Null for a sheet outside 0-15.
    TiledPicture* GetPicture(std::int32_t sheet);
    const CutTable* GetCutTable(std::int32_t sheet) const;
    int SheetTexture(std::int32_t sheet) const;

    // Text boxes of canvas 0 or 1; box i is cut i of the canvas's sheet.
    int AddTextBox(std::int32_t canvas, int x, int y, int w, int h, int size, const char* face);
    void SetText(std::int32_t canvas, int box, const char* text, int r, int g, int b, int italic,
                 int underline, int strikeout);
    void ClearText(std::int32_t canvas, int box);
    void SetCanvasFont(std::int32_t canvas, const char* face);
    void RedrawCanvas(std::int32_t canvas);
    void ClearCanvas(std::int32_t canvas);
    // Null for a canvas other than 0 or 1.
    TextCanvas* Canvas(std::int32_t canvas);

    const DepthSortedList& List(std::int32_t layer) const { return lists_[layer]; }
    // The one 3D model the model and object commands draw; its object is -1 after Init.
    ModelSlot& Model() { return model_; }

  private:
    struct Sheet {
        TiledPicture picture;
        int texture = -1;
        CutTable cuts;
    };

    static bool ValidSheet(std::int32_t sheet) { return sheet >= 0 && sheet < kSheetCount; }
    const Cut* FindCut(std::int32_t sheet, std::int32_t cut) const;
    // The texture handle a command's sheet binds (-1 none, also for sheet -1); false for a
    // sheet that does not exist, whose command is not drawn.
    bool SheetTextureFor(std::int32_t sheet, int* texture) const;
    // Draws entry index of the pool through draw (command, its sheet's texture handle).
    template <typename Command, typename DrawFn>
    void ExecuteFrom(Command* pool, int size, std::int32_t index, DrawFn draw);
    void Execute(const DepthSortedList::Entry& entry);
    void DrainFront(DepthSortedList& list);
    // The device is going away: forget every texture handle before the table is emptied.
    static void ReleaseDeviceResources();

    Sheet sheets_[kSheetCount];
    DepthSortedList lists_[kLayerCount];
    TextCanvas canvases_[kCanvasCount];
    ScreenQuadCommand screen_quads_[kScreenQuadPoolSize];
    PictureCommand pictures_[kPicturePoolSize];
    WorldQuadCommand world_quads_[kWorldQuadPoolSize];
    ModelCommand models_[kModelPoolSize];
    MeshCommand meshes_[kMeshPoolSize];
    ObjectCommand objects_[kObjectPoolSize];
    int screen_quads_used_ = 0;
    int pictures_used_ = 0;
    int world_quads_used_ = 0;
    int models_used_ = 0;
    int meshes_used_ = 0;
    int objects_used_ = 0;
    ModelSlot model_;
};

RenderQueue* GetRenderQueue();
