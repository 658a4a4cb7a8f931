// The view's answers to what a drawing store releases (the services of
// engine/model/scene/store_releases.h).
#pragma once

struct StoreReleaseServices;

// The production services, which the engine's start-up installs; none before it.
StoreReleaseServices* STORE_ProductionReleaseServices();
