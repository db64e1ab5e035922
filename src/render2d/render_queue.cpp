// The render queue: sheets, cut tables, canvases, command pools and the depth-sorted lists.
#include "render2d/render_queue.h"

#include "archive/file_data.h"
#include "graphics/graphics.h"
#include "graphics/render_state_lists.h"
#include "graphics/texture_table.h"
#include "platform/d3dx8.h"
#include "render2d/render_modules.h"

namespace {

constexpr int kCanvasSize = 512;

// The next command of this frame's pool, or null once it is used up.
template <typename Command>
Command* TakeFromPool(Command* pool, int size, int* used, std::int32_t* index) {
    // A full pool gives null and leaves the index unwritten. With 512 screen quads the last index
    // is 511, and the next request fails until Reset.
    if (*used >= size) return nullptr;
    if (index) *index = *used;
    // The command is handed out as its last user left it, so the caller must set each field it
    // relies on.
    return &pool[(*used)++];
}

}  // namespace

RenderQueue* GetRenderQueue() {
    // Built on the first call and shared by later ones.
    static RenderQueue queue;
    return &queue;
}

RenderQueue::RenderQueue() = default;

int RenderQueue::Init(std::uint32_t priority) {
    for (Sheet& sheet : sheets_) sheet.texture = -1;
    model_.object = -1;
    // These sizes stand when there is no device; otherwise its texture limits replace them.
    SetTileSize(256, 256);
    if (Graphics::Device()) {
        const D3DCAPS8& caps = Graphics::Caps();
        SetTileSize(static_cast<int>(caps.MaxTextureWidth),
                    static_cast<int>(caps.MaxTextureHeight));
    }
    for (int c = 0; c < kCanvasCount; ++c) {
        // Canvas c draws on the texture of sheet c, so the texture must exist before its handle is
        // passed on. If creation fails, the canvas receives -1.
        CreateSheetTexture(c, kCanvasSize, kCanvasSize, D3DPOOL_MANAGED);
        canvases_[c].SetTexture(sheets_[c].texture);
    }
    Graphics::AddReleaseCallback(&RenderQueue::ReleaseDeviceResources);
    priority_ = priority;
    // Insert reads the priority to find the module's place, so it has to be stored first. Calling
    // Init again changes the number but does not move a module that is already listed.
    RenderModules::Insert(this);
    return 1;
}

// Registered as a plain callback without an object, so it fetches the queue itself. Cut tables are
// kept; only pictures, sheet textures and canvases give up their device resources.
void RenderQueue::ReleaseDeviceResources() {
    RenderQueue* queue = GetRenderQueue();
    for (Sheet& sheet : queue->sheets_) {
        sheet.picture.Release();
        TextureTable::Delete(sheet.texture);
        sheet.texture = -1;
    }
    for (TextCanvas& canvas : queue->canvases_) canvas.Release();
}

// Lists and counters must be reset together: an entry holds only a pool index, so one left behind
// would draw whatever command takes that slot next. The commands themselves are not cleared.
void RenderQueue::Reset() {
    for (DepthSortedList& list : lists_) list.Clear();
    screen_quads_used_ = 0;
    pictures_used_ = 0;
    world_quads_used_ = 0;
    models_used_ = 0;
    meshes_used_ = 0;
    objects_used_ = 0;
}

// Having no texture is not a failure: sheet 5 without one gives true and -1, while sheet 16 or -2
// gives false and its command is skipped.
bool RenderQueue::SheetTextureFor(std::int32_t sheet, int* texture) const {
    if (sheet == -1) {
        *texture = -1;
        return true;
    }
    if (!ValidSheet(sheet)) return false;
    *texture = sheets_[sheet].texture;
    return true;
}

template <typename Command, typename DrawFn>
void RenderQueue::ExecuteFrom(Command* pool, int size, std::int32_t index, DrawFn draw) {
    // Insert stores indices unchecked, so they are checked here, against the pool's size and not
    // against the number handed out this frame.
    if (index < 0 || index >= size) return;
    int texture = -1;
    if (!SheetTextureFor(pool[index].sheet, &texture)) return;
    draw(pool[index], texture);
}

void RenderQueue::Execute(const DepthSortedList::Entry& entry) {
    // The command draws with its sheet's texture on stage 0; the 3D model paths bind it
    // themselves, once the model has passed its culling.
    auto bound = [](auto& command, int texture) {
        TextureTable::SetToStage(texture, 0);
        command.Draw();
    };
    const std::int32_t i = entry.index;
    switch (entry.type) {
        case kWorldQuad:
            ExecuteFrom(world_quads_, kWorldQuadPoolSize, i, bound);
            return;
        case kModel:
            ExecuteFrom(models_, kModelPoolSize, i,
                        [this](ModelCommand& c, int texture) { model_.DrawModel(c, texture); });
            return;
        case kScreenQuad:
            ExecuteFrom(screen_quads_, kScreenQuadPoolSize, i, bound);
            return;
        case kMesh:
            ExecuteFrom(meshes_, kMeshPoolSize, i, bound);
            return;
        case kObject:
            ExecuteFrom(objects_, kObjectPoolSize, i,
                        [this](ObjectCommand& c, int texture) { model_.DrawObject(c, texture); });
            return;
        case kPicture:
            // Pictures bypass ExecuteFrom because they bind a texture per tile and not one for the
            // whole sheet.
            if (i >= 0 && i < kPicturePoolSize) pictures_[i].Draw();
            return;
        default:
            return;
    }
}

// Entries leave the list as they are drawn, so rendering again without new inserts draws nothing
// from it.
void RenderQueue::DrainFront(DepthSortedList& list) {
    DepthSortedList::Entry entry;
    while (list.PopFront(&entry)) Execute(entry);
}

void RenderQueue::Render() {
    IDirect3DDevice8* device = Graphics::Device();
    if (!device) return;
    Graphics::ApplyRenderStates(Graphics::RenderStates2D, 9);
    Graphics::ApplyTextureStageStates(0, Graphics::StageStates2D, 6);
    // List 0 neither tests nor writes depth, so drawing order alone decides what covers what, and
    // nothing in it can hide the later lists.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    DrainFront(lists_[0]);
    // List 1 tests and writes depth. It is emptied from the back, nearest first, so hidden pixels
    // of farther commands fail the depth test.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    DepthSortedList::Entry entry;
    while (lists_[1].PopBack(&entry)) Execute(entry);
    // Only writing is turned off; the test stays on. Commands of list 2 are hidden by nearer parts
    // of list 1 but do not block each other, so they rely on their far-to-near order.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrainFront(lists_[2]);
}

ScreenQuadCommand* RenderQueue::AllocScreenQuad(std::int32_t* index) {
    return TakeFromPool(screen_quads_, kScreenQuadPoolSize, &screen_quads_used_, index);
}

PictureCommand* RenderQueue::AllocPicture(std::int32_t* index) {
    return TakeFromPool(pictures_, kPicturePoolSize, &pictures_used_, index);
}

WorldQuadCommand* RenderQueue::AllocWorldQuad(std::int32_t* index) {
    return TakeFromPool(world_quads_, kWorldQuadPoolSize, &world_quads_used_, index);
}

ModelCommand* RenderQueue::AllocModel(std::int32_t* index) {
    return TakeFromPool(models_, kModelPoolSize, &models_used_, index);
}

MeshCommand* RenderQueue::AllocMesh(std::int32_t* index) {
    return TakeFromPool(meshes_, kMeshPoolSize, &meshes_used_, index);
}

ObjectCommand* RenderQueue::AllocObject(std::int32_t* index) {
    return TakeFromPool(objects_, kObjectPoolSize, &objects_used_, index);
}

void RenderQueue::QueueScreenQuad(std::int32_t layer, std::int32_t index, float key) {
    Insert(layer, kScreenQuad, index, key);
}

void RenderQueue::QueuePicture(std::int32_t layer, std::int32_t index, float key) {
    Insert(layer, kPicture, index, key);
}

void RenderQueue::Insert(std::int32_t layer, std::int32_t type, std::int32_t index, float key) {
    if (layer < 0 || layer >= kLayerCount) return;
    lists_[layer].Insert(type, index, key);
}

int RenderQueue::CreateSheetTexture(std::int32_t sheet, int width, int height, D3DPOOL pool) {
    if (!ValidSheet(sheet)) return 0;
    Sheet& s = sheets_[sheet];
    // The old texture goes before the new one is made, so a failed call leaves the sheet with no
    // texture, not with its former one.
    TextureTable::Delete(s.texture);
    s.texture = TextureTable::Create(kPictureTextureType, width, height, 0, pool);
    // A second texture type is tried before giving up.
    if (s.texture < 0)
        s.texture = TextureTable::Create(kFallbackTextureType, width, height, 0, pool);
    if (s.texture < 0) {
        // Any negative result is stored as -1, the one value used here for no texture.
        s.texture = -1;
        return 0;
    }
    RefreshSheetSize(sheet);
    return 1;
}

// Keeps two sizes in the cut table: that of the actual surface, and the requested one as the
// limit, which GetSheetSize reports. The variables start from the current values, so a size the
// texture table does not write stays unchanged.
void RenderQueue::RefreshSheetSize(std::int32_t sheet) {
    if (!ValidSheet(sheet)) return;
    Sheet& s = sheets_[sheet];
    int w = s.cuts.TextureWidth(), h = s.cuts.TextureHeight();
    TextureTable::SurfaceSize(s.texture, &w, &h);
    s.cuts.SetTextureSize(w, h);
    w = s.cuts.LimitWidth();
    h = s.cuts.LimitHeight();
    TextureTable::RequestedSize(s.texture, &w, &h);
    s.cuts.SetLimitSize(w, h);
}

int RenderQueue::LoadPicture(std::int32_t sheet, const std::string& name) {
    if (!ValidSheet(sheet)) return 0;
    Sheet& s = sheets_[sheet];
    if (!s.picture.Load(name)) return 0;
    int w = 0, h = 0;
    s.picture.Size(&w, &h);
    // The cut table is shared with the sheet texture, so whichever of LoadPicture and
    // CreateSheetTexture succeeded last decides its sizes. A failed load leaves them alone.
    s.cuts.SetTextureSize(w, h);
    s.cuts.SetLimitSize(s.picture.ImageWidth(), s.picture.ImageHeight());
    return 1;
}

int RenderQueue::LoadTexCut(std::int32_t sheet, const std::string& name) {
    if (!ValidSheet(sheet)) return 0;
    FileData file;
    const std::uint8_t* data = file.Load(name);
    if (!data) return 0;
    return ApplyTexCutFile(sheets_[sheet].cuts, data, file.GetSize());
}

int RenderQueue::SetCut(std::int32_t sheet, std::int32_t index, std::int32_t x, std::int32_t y,
                        std::int32_t w, std::int32_t h, std::int32_t origin_x,
                        std::int32_t origin_y) {
    if (!ValidSheet(sheet)) return 0;
    return sheets_[sheet].cuts.Set(index, x, y, w, h, origin_x, origin_y);
}

void RenderQueue::ClearCuts(std::int32_t sheet) {
    if (ValidSheet(sheet)) sheets_[sheet].cuts.Clear();
}

// Gives null for a bad sheet as well as for a missing cut, so the getters below need just one
// test.
const Cut* RenderQueue::FindCut(std::int32_t sheet, std::int32_t cut) const {
    return ValidSheet(sheet) ? sheets_[sheet].cuts.Get(cut) : nullptr;
}

void RenderQueue::GetCutPos(std::int32_t sheet, std::int32_t cut, std::int32_t& x,
                            std::int32_t& y) const {
    if (const Cut* c = FindCut(sheet, cut)) {
        x = c->x;
        y = c->y;
    }
}

void RenderQueue::GetCutOrigin(std::int32_t sheet, std::int32_t cut, std::int32_t& x,
                               std::int32_t& y) const {
    if (const Cut* c = FindCut(sheet, cut)) {
        x = c->origin_x;
        y = c->origin_y;
    }
}

void RenderQueue::GetCutSize(std::int32_t sheet, std::int32_t cut, std::int32_t& w,
                             std::int32_t& h) const {
    if (const Cut* c = FindCut(sheet, cut)) {
        w = c->w;
        h = c->h;
    }
}

void RenderQueue::SetQuadUVs(std::int32_t sheet, std::int32_t cut, float* first_u,
                             DWORD fvf) const {
    const Cut* c = FindCut(sheet, cut);
    if (!c || !first_u) return;
    // The step from one u to the next is the whole vertex size in bytes. A format with a
    // transformed position, one colour and one UV pair takes 16 + 4 + 8 = 28 bytes, so vertex 2
    // has its u 56 bytes after first_u.
    const UINT stride = D3DXGetFVFVertexSize(fvf);
    auto* base = reinterpret_cast<std::uint8_t*>(first_u);
    // Top left, top right, bottom left, bottom right: the caller's vertices must be in this order.
    const float uv[4][2] = {{c->u_left, c->v_top},
                            {c->u_right, c->v_top},
                            {c->u_left, c->v_bottom},
                            {c->u_right, c->v_bottom}};
    for (int i = 0; i < 4; ++i) {
        auto* vertex = reinterpret_cast<float*>(base + static_cast<std::size_t>(i) * stride);
        vertex[0] = uv[i][0];
        vertex[1] = uv[i][1];
    }
}

void RenderQueue::GetSheetSize(std::int32_t sheet, std::int32_t& width,
                               std::int32_t& height) const {
    if (!ValidSheet(sheet)) return;
    width = sheets_[sheet].cuts.LimitWidth();
    height = sheets_[sheet].cuts.LimitHeight();
}

TiledPicture* RenderQueue::GetPicture(std::int32_t sheet) {
    return ValidSheet(sheet) ? &sheets_[sheet].picture : nullptr;
}

const CutTable* RenderQueue::GetCutTable(std::int32_t sheet) const {
    return ValidSheet(sheet) ? &sheets_[sheet].cuts : nullptr;
}

int RenderQueue::SheetTexture(std::int32_t sheet) const {
    return ValidSheet(sheet) ? sheets_[sheet].texture : -1;
}

TextCanvas* RenderQueue::Canvas(std::int32_t canvas) {
    return canvas >= 0 && canvas < kCanvasCount ? &canvases_[canvas] : nullptr;
}

int RenderQueue::AddTextBox(std::int32_t canvas, int x, int y, int w, int h, int size,
                            const char* face) {
    TextCanvas* c = Canvas(canvas);
    if (!c) return -1;
    const int box = c->AddBox(x, y, w, h, size, face);
    // The box number doubles as the cut number. The origin is minus half the size, rounded toward
    // zero: a 101 by 20 box gets (-50, -10).
    SetCut(canvas, box, x, y, w, h, -(w / 2), -(h / 2));
    return box;
}

void RenderQueue::SetText(std::int32_t canvas, int box, const char* text, int r, int g, int b,
                          int italic, int underline, int strikeout) {
    if (TextCanvas* c = Canvas(canvas)) {
        // Colour values are taken as bytes: only the low eight bits count.
        auto byte = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
        c->SetText(box, text, byte(r), byte(g), byte(b), italic, underline, strikeout);
    }
}

// Passes a null text through SetText; the box's cut is not touched, so its number stays usable.
void RenderQueue::ClearText(std::int32_t canvas, int box) {
    SetText(canvas, box, nullptr, 255, 255, 255, 0, 0, 0);
}

void RenderQueue::SetCanvasFont(std::int32_t canvas, const char* face) {
    if (TextCanvas* c = Canvas(canvas)) c->SetFont(face);
}

void RenderQueue::RedrawCanvas(std::int32_t canvas) {
    if (TextCanvas* c = Canvas(canvas)) c->Redraw();
}

void RenderQueue::ClearCanvas(std::int32_t canvas) {
    if (TextCanvas* c = Canvas(canvas)) {
        c->Clear();
        // Boxes and cuts share numbers, so both are emptied together. This drops all cuts of the
        // sheet, including those set without a text box.
        ClearCuts(canvas);
    }
}
