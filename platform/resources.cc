#include "platform/resources.h"

namespace {

// A program that has handed over nothing has no resources: a missing string
// loads as "", a missing template makes DoModal return -1, as for any other
// missing resource.
class NoResources : public ResourceProvider {
 public:
  std::optional<std::string> FindString(uint32_t) const override { return std::nullopt; }
  const DialogTemplate* FindDialog(uint32_t) const override { return nullptr; }
  const IconResource* FindIcon(uint32_t) const override { return nullptr; }
};

const ResourceProvider* g_provider = nullptr;

}  // namespace

void SetResourceProvider(const ResourceProvider* provider) { g_provider = provider; }

const ResourceProvider& Resources() {
  static const NoResources none;
  return g_provider ? *g_provider : none;
}
