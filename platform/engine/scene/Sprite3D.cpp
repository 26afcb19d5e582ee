/*
 * Reads triangle meshes from text and draws them as flat, depth-sorted triangles through the
 * render queue. Creation parses the model, or finds it already parsed, and copies the mesh into
 * the sprite. On each visit the sprite opens a depth-sorting group, draws itself between its
 * children below and above zero local z, and closes the group. Drawing compares the current pose,
 * placement, colour and culling with those of the stored projection, and projects again only when
 * one differs.
 */
#include "engine/scene/Sprite3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/Texture2D.h"

namespace engine {

namespace {

// One index of a face corner: 1-based, or negative = counted back from the last one read.
bool resolveIndex(const std::string& text, size_t count, int64_t& out) {
    // With 8 entries read so far, "3" gives 2 and "-1" gives 7, while "0", "9" and "-9" are
    // refused. Only entries above the face count, so a face cannot refer to a later line. Text
    // with anything after the number is refused as well.
    if (text.empty())
        return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v == 0)
        return false;
    long long index = v > 0 ? v - 1 : static_cast<long long>(count) + v;
    if (index < 0 || index >= static_cast<long long>(count))
        return false;
    out = index;
    return true;
}

}  // namespace

bool ObjMesh::parse(const std::string& text, ObjMesh& out, std::string& error) {
    // The output is emptied first and filled as lines are read, so after a failure it holds a
    // partial mesh and must not be used.
    out = ObjMesh();
    std::istringstream lines(text);
    std::string line;
    size_t lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "v") {
            Vec3 p;
            if (!(fields >> p.x >> p.y >> p.z)) {
                error = "line " + std::to_string(lineNumber) + ": a vertex needs three numbers";
                return false;
            }
            out.positions.push_back(p);
        } else if (kind == "vt") {
            Vec2 uv;
            if (!(fields >> uv.x >> uv.y)) {
                error = "line " + std::to_string(lineNumber) + ": a texture point needs two numbers";
                return false;
            }
            out.uvs.emplace_back(uv.x, 1 - uv.y);  // images run top to bottom
        } else if (kind == "f") {
            std::vector<Corner> face;
            std::string token;
            while (fields >> token) {
                // "5/2/7" gives position text "5" and texture text "2". In "5//7" the texture text
                // is empty, so uv stays -1 and the corner has no texture point.
                std::string positionText = token.substr(0, token.find('/'));
                std::string uvText;
                size_t slash = token.find('/');
                if (slash != std::string::npos) {
                    size_t second = token.find('/', slash + 1);
                    uvText = token.substr(
                        slash + 1, second == std::string::npos ? std::string::npos : second - slash - 1);
                }
                int64_t position = 0, uv = -1;
                if (!resolveIndex(positionText, out.positions.size(), position) ||
                    (!uvText.empty() && !resolveIndex(uvText, out.uvs.size(), uv))) {
                    error =
                        "line " + std::to_string(lineNumber) + ": face corner " + token + " is out of range";
                    return false;
                }
                face.push_back(Corner{static_cast<uint32_t>(position), static_cast<int32_t>(uv)});
            }
            if (face.size() < 3) {
                error = "line " + std::to_string(lineNumber) + ": a face needs three corners";
                return false;
            }
            // A face of four corners 0 to 3 becomes the triangles 0, 1, 2 and 0, 2, 3. Each
            // triangle keeps the face's corner order, which culling later relies on.
            for (size_t i = 1; i + 1 < face.size(); ++i)
                out.corners.insert(out.corners.end(), {face[0], face[i], face[i + 1]});
        }
        // Normals, groups, materials and smoothing are not used.
    }
    // Corners are added only after their indices were checked, so a mesh that passes here has at
    // least one position; Sprite3D::create counts on that when it takes the first one.
    if (out.corners.empty()) {
        error = "no faces";
        return false;
    }
    return true;
}

Sprite3D::Sprite3D() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

Sprite3D* Sprite3D::create() {
    auto* sprite = new Sprite3D();
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
    std::string text = FileUtils::getInstance()->getStringFromFile(modelPath);
    if (text.empty()) {
        log("Sprite3D: no model %s", modelPath.c_str());
        return nullptr;
    }
    // A table racks sixteen balls of one model at every turn: each model's text is parsed once.
    static std::map<std::string, ObjMesh> parsed;
    // The key is the model's text and not its path, so equal files under different paths share one
    // entry. The file is still read on each call.
    auto known = parsed.find(text);
    if (known == parsed.end()) {
        ObjMesh mesh;
        std::string error;
        // A broken model is not stored, so it is parsed and logged again at the next attempt.
        if (!ObjMesh::parse(text, mesh, error)) {
            log("Sprite3D: model %s is broken (%s)", modelPath.c_str(), error.c_str());
            return nullptr;
        }
        // The text can be moved away here because it is not needed again; a map keeps its elements
        // in place, so the reference taken below stays valid.
        known = parsed.emplace(std::move(text), std::move(mesh)).first;
    }
    const ObjMesh& mesh = known->second;
    Sprite3D* sprite = create();
    // The model's extent across the screen, in model units (a ball: its diameter).
    Vec3 low = mesh.positions.front(), high = low;
    // Every position counts, even one that no face uses. With x from -2 to 2 and y from -1 to 3,
    // the content size is 4 by 4.
    for (const Vec3& p : mesh.positions) {
        low = Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    sprite->setContentSize(Size(high.x - low.x, high.y - low.y));
    sprite->mesh_ = mesh;
    if (Texture2D* texture = TextureCache::getInstance()->addImage(texturePath))
        sprite->setTexture(texture);
    else
        log("Sprite3D: no texture %s for %s; drawn plain", texturePath.c_str(), modelPath.c_str());
    return sprite;
}

Sprite3D::~Sprite3D() {
    if (texture_)
        texture_->release();
}

void Sprite3D::setTexture(Texture2D* texture) {
    // The stored projection stays valid, since it holds texture coordinates but no texture; draw
    // takes the current texture each time.
    assignRef(texture_, texture);
}

void Sprite3D::visit(RenderQueue& queue, const AffineTransform& parentToWorld) {
    // A hidden sprite leaves before the push, so pushes and pops stay paired, and its children are
    // skipped with it.
    if (!isVisible())
        return;
    // The anchor's offset is undone: mesh and children hang at the position.
    const Vec2 anchor = getAnchorPointInPoints();
    AffineTransform toAnchor;
    toAnchor.tx = anchor.x;
    toAnchor.ty = anchor.y;
    const AffineTransform nodeToWorld = parentToWorld.concat(getNodeToParentTransform()).concat(toAnchor);
    queue.pushDepthSorting();
    const std::vector<Node*>& children = getChildren();
    // The index is shared by both loops: the first stops at the first child whose local z is not
    // negative, and the second goes on from there. This needs the children to be in ascending
    // local z order.
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(queue, nodeToWorld);
    draw(queue, nodeToWorld);
    for (; i < children.size(); ++i) children[i]->visit(queue, nodeToWorld);
    queue.popDepthSorting();
}

void Sprite3D::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (mesh_.corners.empty())
        return;
    // Model space: turned by the additional transform, then about x and y; the node's 2D
    // transform (position, z rotation, scale) places the result, and scale X scales depth too.
    Vec3 rotation = getRotation3D();
    // The z angle is left at 0 because the node's 2D transform already turns about z; passing it
    // here would apply it twice.
    Quaternion turn = Quaternion::fromEulerDegrees(Vec3(rotation.x, rotation.y, 0));
    const bool additional = hasAdditionalTransform();
    const Mat4& spin = getAdditionalTransform();
    // Without the absolute value, a negative x scale would also turn near and far around.
    const float depthScale = std::abs(getScaleX());

    const Color3B& tint = getColor();
    const Color4B color(tint.r, tint.g, tint.b, getOpacity());
    const AffineTransform& w = nodeToWorld;
    const AffineTransform& was = projected_.toWorld;
    // Whatever project reads has to be compared here and stored there, or a change to it would
    // keep showing old vertices. The comparisons are exact, and the additional transform's matrix
    // matters only while that transform is in use. The z angle needs no test of its own, as it
    // arrives through the 2D transform.
    const bool unchanged = projected_.valid && projected_.rotation.x == rotation.x &&
                           projected_.rotation.y == rotation.y && projected_.additional == additional &&
                           (!additional || std::equal(std::begin(spin.m), std::end(spin.m), projected_.spin.m)) &&
                           was.a == w.a && was.b == w.b && was.c == w.c && was.d == w.d && was.tx == w.tx &&
                           was.ty == w.ty && projected_.depthScale == depthScale && projected_.color == color &&
                           projected_.cullFace == cullFace_;
    if (!unchanged)
        project(turn, additional, spin, nodeToWorld, depthScale, color);

    DrawItem item;
    item.node = this;
    item.nodeToWorld = nodeToWorld;
    item.size = getContentSize();
    item.color = color;
    item.globalZ = getGlobalZOrder();
    item.texture = texture_;
    item.is3D = true;
    item.depth = RenderQueue::worldDepth(this);
    // A copy, because the item is moved into the queue while the stored vertices serve the next
    // draw.
    item.vertices = projected_.vertices;
    queue.add(std::move(item));
}

void Sprite3D::project(const Quaternion& turn, bool additional, const Mat4& spin, const AffineTransform& nodeToWorld,
                       float depthScale, const Color4B& color) {
    struct Projected {
        Vertex v[3];
        float z;
    };
    std::vector<Projected> triangles;
    triangles.reserve(mesh_.triangleCount());
    // A mirrored 2D transform shows the triangles' other side.
    const float orientation = nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c < 0 ? -1.0f : 1.0f;
    for (size_t i = 0; i + 2 < mesh_.corners.size(); i += 3) {
        Projected t;
        float zSum = 0;
        for (int k = 0; k < 3; ++k) {
            const ObjMesh::Corner& c = mesh_.corners[i + static_cast<size_t>(k)];
            // The order matters: the additional transform works in the mesh's own axes, then comes
            // the x and y turn, and the 2D transform is last and sees only x and y.
            Vec3 p = mesh_.positions[c.position];
            if (additional)
                p = spin.transformPoint(p);
            p = turn.rotate(p);
            Vec2 world = nodeToWorld.apply(Vec2(p.x, p.y));
            Vec2 uv = c.uv >= 0 ? mesh_.uvs[static_cast<size_t>(c.uv)] : Vec2::ZERO;
            t.v[k] = Vertex{world.x, world.y, uv.x, uv.y, color};
            // The 2D transform does not touch z, so depth is scaled separately.
            zSum += p.z * depthScale;
        }
        // Orthographic view along -z: a triangle faces the viewer when it winds counter-clockwise
        // on screen (y up).
        float area =
            (t.v[1].x - t.v[0].x) * (t.v[2].y - t.v[0].y) - (t.v[2].x - t.v[0].x) * (t.v[1].y - t.v[0].y);
        // For a mirrored sprite, a facing triangle has a negative area, say -6; times an
        // orientation of -1 it becomes 6 and is kept. Triangles seen edge-on have zero area and
        // are dropped too.
        if (cullFace_ && area * orientation <= 0)
            continue;
        // A triangle is sorted by the mean depth of its corners: 1, 2 and 6 give 3.
        t.z = zSum / 3;
        triangles.push_back(t);
    }
    // Far triangles first (larger z is nearer the viewer).
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Projected& a, const Projected& b) { return a.z < b.z; });

    // Records the inputs that draw compares next time, together with the result.
    projected_.valid = true;
    projected_.rotation = getRotation3D();
    projected_.additional = additional;
    projected_.spin = spin;
    projected_.toWorld = nodeToWorld;
    projected_.depthScale = depthScale;
    projected_.color = color;
    projected_.cullFace = cullFace_;
    // Clearing keeps the allocated memory, so a moving sprite can reuse it from draw to draw.
    projected_.vertices.clear();
    projected_.vertices.reserve(triangles.size() * 3);
    for (const Projected& t : triangles)
        projected_.vertices.insert(projected_.vertices.end(), {t.v[0], t.v[1], t.v[2]});
}

}  // namespace engine
