// The font alias the program carries: the Windows names of the proportional Japanese gothic
// ("ＭＳ Ｐゴシック", "MS PGothic") mapped to the proportional gothic installed here.
#pragma once

namespace morvale {

// Adds the built-in alias rules to fontconfig's current configuration. Call it before GTK starts,
// so every font GTK opens sees the rules. Returns true when the rules were loaded; on failure
// (no built-in file, or fontconfig refused it) the configuration is unchanged and text falls back
// to the system's default sans-serif face.
bool LoadFontAlias();

}  // namespace morvale
