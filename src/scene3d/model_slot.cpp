// The model and object paths of the render queue.
#include "scene3d/model_slot.h"

#include "graphics/texture_table.h"
#include "scene3d/light_table.h"
#include "scene3d/object3d_table.h"
#include "scene3d/transform.h"

namespace {

// Carries out the queue's model and object commands. Both paths compose SharedTransform first,
// because the sphere test, the device's world matrix and the skinning matrices are taken from it.
// Only a result of exactly 1 from the sphere test counts as in view.
bool InView(const BoundingSphere& sphere) {
    return sphere.InFrustum(SharedTransform.World(), Graphics::View(), Graphics::ClipPlanes()) == 1;
}

D3DXVECTOR4 ColourVector(const D3DCOLORVALUE& c) {
    return D3DXVECTOR4(c.r, c.g, c.b, c.a);
}

}  // namespace

void ModelSlot::DrawModel(ModelCommand& command, int texture) {
    if (command.slot != 0 || (command.animation != -1 && command.animation != 0)) return;
    const int h = object;
    // This must come before the sphere test, which reads the world matrix it composes. A model out
    // of view has therefore still changed the device state.
    command.Draw();
    if (!InView(sphere)) return;
    const Light* light = LightTable::Current();
    TextureTable::SetToStage(texture, 0);
    if (command.animation == -1) {
        Object3DTable::Prepare(h);
        SharedTransform.ApplyWorld();
        Object3DTable::Draw(h);
        return;
    }
    std::int32_t a = 0, b = 0;
    float t = 0.0f;
    command.GetFrames(&a, &b, &t);
    // Weights of exactly 0 and 1 copy a stored frame and need no interpolation.
    if (t == 0.0f) {
        anime.SetFrame(a);
    } else if (t == 1.0f) {
        anime.SetFrame(b);
    } else {
        anime.BlendFrames(a, b, t);
    }
    // Both matrices go in before the bones are built, since the palette starts from world times
    // view. BeginSkinning then needs only the projection.
    SkinAnime::SetSkinWorld(SharedTransform.World());
    SkinAnime::SetSkinView(Graphics::View());
    anime.BuildBoneMatrices();
    Object3DTable::PrepareShaded(h);
    Object3DTable::PrepareSkinned(h);
    // Without a light (always while lighting is off) the model is lit white from above.
    D3DXVECTOR4 ambient(1, 1, 1, 1), diffuse(1, 1, 1, 1);
    D3DXVECTOR3 direction(0, 1, 0);
    if (light) {
        ambient = ColourVector(light->Ambient());
        diffuse = ColourVector(light->Diffuse());
        direction = light->Direction();
    }
    // A result of 0 means no skinning state was set, so there is nothing to draw or to undo.
    if (anime.BeginSkinning(Object3DTable::VertexFormat(h), Graphics::Projection(), direction, 1.0f,
                            ambient, diffuse, 0)) {
        Object3DTable::Draw(h);
        anime.EndSkinning();
    }
}

void ModelSlot::DrawObject(ObjectCommand& command, int texture) {
    command.BuildWorld();
    SharedTransform.Compose();
    int h = command.object;
    if (!command.no_culling) {
        if (command.object != 0) return;
        h = object;
        if (!InView(sphere)) return;
    }
    TextureTable::SetToStage(texture, 0);
    Object3DTable::PrepareShaded(h);
    SharedTransform.ApplyWorld();
    // The command's state comes after the object's preparation, so its shader and state lists have
    // the last word.
    command.Draw();
    Object3DTable::Draw(h);
}
