/*
 * Builds a 3MF package in memory from lens part meshes through lib3mf's C interface. partsFile
 * makes a model in millimetres and, for each part, adds a named mesh object with its indexed
 * geometry, an optional base material and a build item. It then asks a 3MF writer to stream the
 * package through two callbacks into a PackageSink. Each lib3mf handle sits in a Held that
 * releases it at scope end. Each call goes through check, whose Failed exception partsFile catches
 * and returns as a ThreeMfFile with a problem and no bytes.
 */
#include "threemf/package_3mf.h"

#include <utility>

#include <algorithm>

#include <Model/COM/NMR_DLLInterfaces.h>

#include <cstdint>
#include <vector>

namespace threemf {
namespace {

using namespace NMR;

// One lib3mf instance, released when it goes out of scope.
class Held {
 public:
  Held() = default;
  // Releases only a handle that a call wrote through out(); copying is deleted so that two Helds
  // never release the same instance.
  ~Held() {
    if (instance_) lib3mf_release(instance_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // lib3mf's create, add and query calls write the new handle through this pointer, which hands
  // its ownership to this Held.
  PLib3MFBase** out() { return &instance_; }
  PLib3MFBase* get() const { return instance_; }

 private:
  PLib3MFBase* instance_ = nullptr;
};

// A failed call, with what lib3mf says of it.
struct Failed {
  std::string what;
};

// On any result but LIB3MF_OK, asks the instance, when there is one, for lib3mf's last message and
// throws "lib3mf could not <doing>: <message>". The message part is left off when no instance is
// given, as when the model is made, or when no message comes back.
void check(LIB3MFRESULT result, PLib3MFBase* instance, const char* doing) {
  if (result == LIB3MF_OK) return;
  std::string reason;
  DWORD code = 0;
  LPCSTR message = nullptr;
  if (instance && lib3mf_getlasterror(instance, &code, &message) == LIB3MF_OK && message) reason = message;
  throw Failed{std::string("lib3mf could not ") + doing + (reason.empty() ? "" : ": " + reason)};
}

void setGeometry(PLib3MFModelMeshObject* mesh, const lens::IndexedMesh& indexed) {
  // Positions are narrowed to lib3mf's FLOAT; indices are copied as they stand, and both arrays go
  // to the mesh in one call.
  std::vector<MODELMESHVERTEX> vertices(indexed.vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    for (int c = 0; c < 3; ++c) vertices[i].m_fPosition[c] = static_cast<FLOAT>(indexed.vertices[i][c]);
  }
  std::vector<MODELMESHTRIANGLE> triangles(indexed.triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    for (int c = 0; c < 3; ++c) triangles[i].m_nIndices[c] = indexed.triangles[i][c];
  }
  check(lib3mf_meshobject_setgeometry(mesh, vertices.data(), static_cast<DWORD>(vertices.size()), triangles.data(),
                                      static_cast<DWORD>(triangles.size())),
        mesh, "set the mesh");
}

// The material as the object's base material (a light grey, as most plastics print).
void setMaterial(PLib3MFModel* model, PLib3MFModelMeshObject* mesh, const std::string& material) {
  // Each call adds a new group with one material, so two parts that have materials get two groups.
  Held group;
  check(lib3mf_model_addbasematerialgroup(model, group.out()), model, "add a material group");
  DWORD index = 0, groupId = 0;
  // 0xD0 for each of red, green and blue gives the grey; index receives the material's place
  // within the group.
  check(lib3mf_basematerial_addmaterialutf8(group.get(), material.c_str(), 0xD0, 0xD0, 0xD0, &index), group.get(),
        "add the material");
  check(lib3mf_basematerial_getresourceid(group.get(), &groupId), group.get(), "number the material group");
  Held handler;
  // The default property handler takes the group's resource id and the index within it, so the
  // whole mesh gets this one material.
  check(lib3mf_object_createdefaultpropertyhandler(mesh, handler.out()), mesh, "give the part a material");
  check(lib3mf_defaultpropertyhandler_setbasematerial(handler.get(), groupId, index), handler.get(),
        "give the part its material");
}

// The package as the writer hands it over, in memory: it writes forward and
// seeks back to mend a header, so the sink keeps a position. Writing into a
// buffer of the size asked for first would make the package twice (half the
// time of a 3MF). Both callbacks answer 0 for done.
struct PackageSink {
  std::string bytes;
  // The next write position, which lies before the end after a seek back.
  std::size_t at = 0;
};

uint32_t writeToSink(uint8_t* data, uint32_t count, void* user) {
  auto& sink = *static_cast<PackageSink*>(user);
  // Grows only when a write runs past the end, so a write after a seek overwrites in place. With
  // 100 bytes written, a seek to 10 and a 4-byte write, the size stays 100, bytes 10 to 13 change
  // and at becomes 14.
  if (sink.bytes.size() < sink.at + count) sink.bytes.resize(sink.at + count);
  std::copy_n(data, count, sink.bytes.begin() + static_cast<std::ptrdiff_t>(sink.at));
  sink.at += count;
  return 0;
}

uint32_t seekInSink(uint64_t position, void* user) {
  auto& sink = *static_cast<PackageSink*>(user);
  // A seek past the end answers 1, which lib3mf takes as a failure; a seek to exactly the end is
  // allowed.
  if (position > sink.bytes.size()) return 1;
  sink.at = static_cast<std::size_t>(position);
  return 0;
}

std::string packageBytes(PLib3MFModel* model) {
  Held writer;
  check(lib3mf_model_querywriter(model, "3mf", writer.out()), model, "make a 3MF writer");
  PackageSink sink;
  using Write = uint32_t (*)(uint8_t*, uint32_t, void*);
  using Seek = uint32_t (*)(uint64_t, void*);
  Write write = writeToSink;
  Seek seek = seekInSink;
  // The callbacks are passed as typed function pointers cast to void*, as the C interface takes
  // them; sink lives on this stack for the whole write call.
  check(lib3mf_writer_writetocallback(writer.get(), reinterpret_cast<void*>(write), reinterpret_cast<void*>(seek),
                                      &sink),
        writer.get(), "write the package");
  return std::move(sink.bytes);
}

}  // namespace

ThreeMfFile partFile(const lens::PartMesh& part) { return partsFile({part}); }

ThreeMfFile partsFile(const std::vector<lens::PartMesh>& parts) {
  // Any check that fails below, in setGeometry, setMaterial or packageBytes too, lands in the
  // catch; the Helds made inside are released while the exception unwinds.
  try {
    Held model;
    check(lib3mf_createmodel(model.out()), nullptr, "make a model");
    check(lib3mf_model_setunit(model.get(), MODELUNIT_MILLIMETER), model.get(), "set the unit");
    for (const lens::PartMesh& part : parts) {
      Held mesh;
      check(lib3mf_model_addmeshobject(model.get(), mesh.out()), model.get(), "add the mesh");
      check(lib3mf_object_setnameutf8(mesh.get(), part.name.c_str()), mesh.get(), "name the part");
      setGeometry(mesh.get(), lens::indexedMesh(part.plan, part.placement));
      // A part with an empty material name gets no material group.
      if (!part.material.empty()) setMaterial(model.get(), mesh.get(), part.material);
      Held item;
      // No transform is passed for the build item.
      check(lib3mf_model_addbuilditem(model.get(), mesh.get(), nullptr, item.out()), model.get(), "place the part");
    }
    return {packageBytes(model.get()), ""};
  } catch (const Failed& failed) {
    return {"", failed.what};
  }
}

}  // namespace threemf
