#pragma once

// The campaign server's client built into the program that calls this: the
// network module's factory, and programs that link the network code
// themselves (the terminal player, tests).

#include <memory>

#include "services/campaign_server_client.h"

namespace tavrune {

std::unique_ptr<CampaignServerClient> makeLinkedCampaignServerClient();

}  // namespace tavrune
