#pragma once

#include "res/ResourceIds.h"

class CRegistryStore;
class QWidget;

// The message of our own that names the place of a damaged settings file.
// window is told once, at start-up, with the place of the old file, instead of silently
// getting the defaults. A later start opens the fresh store and says nothing.
void TellOfDamagedStore(const CRegistryStore& store, QWidget* parent = nullptr);
