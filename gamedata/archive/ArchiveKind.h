// Archive kinds: Fallout 4 keeps its assets in BA2 archives, the other games in BSA.
#pragma once

enum ArchiveKind : int { kArchiveBsa = 0, kArchiveBa2 = 1 };
