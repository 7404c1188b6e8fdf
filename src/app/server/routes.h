#pragma once

#include "app/server/http_server.h"

// What the publisher's pages can ask a running launcher.

namespace qel {

enum class RouteSet
{
    Status,
    StatusAndPcInfo, ///< Only for a run that was started to describe the machine.
};

/// The port on which pages look for the launcher of a game.
uint16_t GetLocalServerPort(uint32_t game_code);

/// Starts `server` for a game. A failure is logged and reported, but is no error of the run.
bool StartLocalServer(HTTPServer& server, uint32_t game_code, RouteSet routes);

HTTPResponse StatusRoute();

/// The machine's hardware and software. Can take seconds.
HTTPResponse PcInfoRoute();

/// The device identifier, for the games that may have it.
HTTPResponse MachineIdRoute(uint32_t game_code);

} // namespace qel
