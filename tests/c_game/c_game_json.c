/*
 * Writes text as a JSON string byte by byte, so bytes of 0x80 and up pass through unchanged.
 */
#include "c_game.h"

void c_game_json_string(FILE* out, const char* text) {
  const unsigned char* c;
  fputc('"', out);
  for (c = (const unsigned char*)text; *c != '\0'; ++c) {
    if (*c == '"' || *c == '\\') {
      fputc('\\', out);
      fputc(*c, out);
    } else if (*c < 0x20) {
      fprintf(out, "\\u%04x", (unsigned)*c);
    } else {
      fputc(*c, out);
    }
  }
  fputc('"', out);
}
