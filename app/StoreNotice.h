#pragma once

class CRegistryStore;
class QWidget;

// The message of our own that names the place of a damaged settings file.
inline constexpr unsigned IDS_STORE_DAMAGED = 44005;

// When the store found its file damaged as it opened and put it aside, the person using the
// window is told once, at start-up, with the place of the old file, instead of silently
// getting the defaults. A later start opens the fresh store and says nothing.
void TellOfDamagedStore(const CRegistryStore& store, QWidget* parent = nullptr);
