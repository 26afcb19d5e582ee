#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

// A triangle mesh read from Wavefront OBJ text: "v x y z", "vt u v", "f" faces of "p", "p/t",
// "p/t/n" or "p//n" corners (1-based or negative = from the end), fan-triangulated. Materials
// and normals are ignored. Texture v is flipped so that v = 0 is the top row of the image.
struct ObjMesh {
    struct Corner {
        uint32_t position = 0;
        int32_t uv = -1;  // -1: none
    };
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    std::vector<Corner> corners;  // three per triangle

    size_t triangleCount() const { return corners.size() / 3; }
    // False (with the reason) for text that is not a usable mesh (no faces, indices out of range).
    static bool parse(const std::string& text, ObjMesh& out, std::string& error);
};

// A textured mesh drawn with an orthographic projection: the additional transform turns the mesh
// in model space, rotation3D turns the result (x, then y), the node's 2D transform (position, z
// rotation, scale) places it, and scale X also scales depth. Triangles facing away from the viewer
// are culled (unless culling is switched off) and the rest drawn back to front. The content size
// is the model's extent in x and y (model units), the anchor its centre. An empty Sprite3D (create()) draws nothing of its own and serves as a holder: the
// flat pictures below it sort among the meshes by their world depth (the sum of position Z up the
// tree). A 3D sprite hangs its mesh and its children at its position: its anchor and content size
// only shape its bounding box, so a holder sized as its picture and anchored at its centre has
// the picture, placed at its origin, centred in that box. GUI thread only.
class Sprite3D : public Node {
  public:
    static Sprite3D* create();
    // The model and its texture through FileUtils (the texture through the texture cache). Null
    // (logged) when the model is missing or broken; a missing texture draws the mesh white.
    static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);
    ~Sprite3D() override;

    bool hasMesh() const { return !mesh_.corners.empty(); }
    const ObjMesh& getMesh() const { return mesh_; }
    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);  // retains
    // On by default: a closed convex mesh then needs no depth buffer.
    void setCullFaceEnabled(bool enabled) { cullFace_ = enabled; }
    bool isCullFaceEnabled() const { return cullFace_; }

    void visit(RenderQueue& queue, const AffineTransform& parentToWorld) override;
    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    Sprite3D();
    bool appliesAdditionalTransformInModelSpace() const override { return true; }

  private:
    void project(const Quaternion& turn, bool additional, const Mat4& spin, const AffineTransform& nodeToWorld,
                 float depthScale, const Color4B& color);

  private:
    // What the last draw projected, and from what: a sprite that did not move (a ball at rest)
    // is not projected again.
    struct Projection {
        bool valid = false;
        Vec3 rotation;
        bool additional = false;
        Mat4 spin;
        AffineTransform toWorld;
        float depthScale = 0;
        Color4B color;
        bool cullFace = true;
        std::vector<Vertex> vertices;
    };

    ObjMesh mesh_;
    Projection projected_;
    Texture2D* texture_ = nullptr;
    bool cullFace_ = true;
};

}  // namespace engine
