/*
 * Defines the shutdown flag, false at start, and the settings font.
 */
#include "UiState.h"

std::atomic<bool> gShuttingDown{false};
UiFont gUiFont;
