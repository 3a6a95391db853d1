// The network module's entry points: the window loads this module the first
// time the campaign store needs the network, checks its stamp and asks it
// for a client. Everything else in the module is hidden (the static
// libraries' symbols are not exported), so the module's copy of the core
// never mixes with the program's.

#include "network/network_module_abi.h"
#include <type_traits>

#include "services/linked_campaign_server_client.h"

#define TAVRUNE_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// A test builds this file a second time with another stamp, as a module of
// another build would carry.
#ifdef TAVRUNE_NETWORK_MODULE_TEST_STAMP
#define TAVRUNE_MODULE_STAMP TAVRUNE_NETWORK_MODULE_TEST_STAMP
#else
#define TAVRUNE_MODULE_STAMP tavrune::network_module::kBuildStamp
#endif

TAVRUNE_MODULE_EXPORT const char* tavrune_network_module_stamp() {
  return TAVRUNE_MODULE_STAMP;
}

TAVRUNE_MODULE_EXPORT tavrune::CampaignServerClient* tavrune_network_module_create_client() {
  try {
    return tavrune::makeLinkedCampaignServerClient().release();
  } catch (...) {
    return nullptr;
  }
}

// Checked by the compiler: the entry points have the types the loader calls them with.
static_assert(std::is_same_v<decltype(&tavrune_network_module_stamp),
                             tavrune::network_module::StampFunction>);
static_assert(std::is_same_v<decltype(&tavrune_network_module_create_client),
                             tavrune::network_module::CreateFunction>);
