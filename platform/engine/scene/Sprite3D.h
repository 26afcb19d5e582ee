#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"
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

// A textured mesh drawn with an orthographic projection: the node's 2D transform places it,
// rotation3D turns it (x, then y, in model space), scale X also scales depth; triangles facing
// away from the viewer are culled and the rest drawn back to front. Content size stays zero. An
// empty Sprite3D (create()) draws nothing of its own and serves as a holder. GUI thread only.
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

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    Sprite3D() = default;

  private:
    ObjMesh mesh_;
    Texture2D* texture_ = nullptr;
};

}  // namespace engine
