// Feeds arbitrary skin.ini texts and picture headers to the skin reader.
//
// Input: byte 0 tells how many of the following bytes are the picture's first bytes (up to the
// header size); the rest is the text of skin.ini.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "skins/bitmap_header.h"
#include "skins/ini_text.h"
#include "skins/skin_loading.h"

namespace {

using kvl::skins::SkinDescription;

// The base skin's entries as the program carries them, so that loading starts from real values.
std::string Entry(int id) {
  static const char* const kEntries[] = {"128,0,128",
                                         "Tahoma",
                                         "8",
                                         "0,0,0",
                                         "296,208,297,281",
                                         "135,170,184",
                                         "674,45,35,28",
                                         "713,46,32,26",
                                         "173,308,87,16",
                                         "174,364,87,15",
                                         "175,416,87,16",
                                         "176,474,87,16",
                                         "98,181,133,16",
                                         "167,189,197",
                                         "167,189,197",
                                         "167,189,197",
                                         "167,189,197",
                                         "142,201,224",
                                         "174,144,69,23",
                                         "50,45,59,43",
                                         "120,45,59,43",
                                         "189,45,59,43",
                                         "262,45,59,43",
                                         "332,45,59,43",
                                         "402,45,59,43",
                                         "734,481,21,68",
                                         "Tahoma",
                                         "10",
                                         "0,0,0"};
  // Ids 101 to 129 map to the 29 entries in order, so id 101 gives "128,0,128" and id 129 gives
  // "0,0,0"; any other id gives an empty string.
  return id >= 101 && id <= 129 ? kEntries[id - 101] : std::string();
}

// Lays out a seed the way LLVMFuzzerTestOneInput reads it: one byte holding the header's length,
// then the header, then the ini text. The length byte only holds sizes below 256, and the seeds
// below use 54, 30, 2 and 0.
std::string Input(std::string_view header, std::string_view ini) {
  std::string input(1, static_cast<char>(header.size()));
  input.append(header);
  input.append(ini);
  return input;
}

void WriteSeeds(const std::string& folder) {
  using kvl::fuzz::WriteSeed;
  // A 54-byte BMP file header plus info header, setting only low bytes of the little-endian
  // fields: info header size 40, width and height 32, one plane, 24 bits per pixel.
  std::string bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  bmp[18] = 32;
  bmp[22] = 32;
  bmp[26] = 1;
  bmp[28] = 24;
  const auto seed = [&](const char* name, std::string_view header, std::string_view ini) {
    const std::string input = Input(header, ini);
    WriteSeed(folder, name, std::vector<std::uint8_t>(input.begin(), input.end()));
  };
  seed("full", bmp,
       "[General]\r\nMain=face.bmp\r\nTransColor=255,0,255\r\nMail=m.bmp\r\n[Font]\r\nName=Tahoma"
       "\r\nSize=9\r\nColor=1,2,3\r\n[Passlist]\r\nFontName=no\r\nPosition=1,2,3,4\r\n"
       "[Buttons]\r\nMin=1,1,10,10\r\n[Title]\r\nPosition=5,5,50,12\r\nColor=300,0,0\r\n");
  // The header is cut to 30 bytes, and the ini text uses lower and upper case section names,
  // spaces around '=', a quoted value, a ';' line and a size with trailing junk.
  seed("quotes_and_case", bmp.substr(0, 30),
       "[general]\nMAIN = \"face.bmp\"\n; note\n[FONT]\nname=No\nsize=-12x\n");
  // The header is only the two signature bytes, and every ini line is malformed: an unclosed
  // section, a key without '=', an empty key and empty or non-numeric numbers.
  seed("broken", std::string_view("BM"), "[General\nMain\n=\n[Buttons]\nMin=x,y,,\n");
  // Gives an input of a single zero byte, so both the header and the ini text are empty.
  seed("empty", {}, {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return kvl::fuzz::WriteSeedsWhenAsked(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without byte 0 there is no header length to read.
  if (size == 0) return 0;
  // The header never reaches past the input or beyond the reader's header size. For example,
  // data[0] = 5 with size 3 gives a 2-byte header and an empty ini text.
  const std::size_t headerLen =
      std::min<std::size_t>({data[0], size - 1, kvl::skins::kBitmapHeaderBytes});
  const std::string_view header(reinterpret_cast<const char*>(data + 1), headerLen);
  const std::string_view ini(reinterpret_cast<const char*>(data + 1 + headerLen),
                             size - 1 - headerLen);

  // Only a size the reader accepts is checked; headers it rejects give no value.
  if (const auto picture = kvl::skins::ReadBitmapSize(header)) {
    KVL_FUZZ_CHECK(picture->Width > 0 && picture->Height > 0);
  }

  // Every value read from the text fits the 255-byte buffer of the profile functions.
  const kvl::skins::IniText text(ini);
  // The sections and keys are crossed in all 25 pairs, so pairs the skin never reads are queried
  // too.
  for (const char* section : {"General", "Font", "Passlist", "Buttons", "Title"}) {
    for (const char* key : {"Main", "Name", "Position", "Color", "Min"}) {
      if (auto value = text.Value(section, key)) {
        KVL_FUZZ_CHECK(value->size() <= kvl::skins::kMaxValueLength);
      }
    }
  }

  // Loading never fails: every file named exists here, and the skin keeps its name.
  std::string skinName = "Fuzzed";
  // Every name passes both existence callbacks, and any file read returns the fuzzed ini text, so
  // loading reaches every step with the same text.
  const kvl::skins::SkinFiles files{
      [](const std::string&) { return true; }, [](const std::string&) { return true; },
      [&](const std::string&) { return std::optional<std::string>(std::string(ini)); }};
  const SkinDescription skin = kvl::skins::LoadSkinDescription("Skins", skinName, Entry, files);
  KVL_FUZZ_CHECK(skinName == "Fuzzed");
  for (const std::string& icon : skin.IconFiles) {
    // rfind with position 0 tests whether the path starts with the skin's folder.
    KVL_FUZZ_CHECK(icon.empty() || icon.rfind("Skins\\Fuzzed\\", 0) == 0);
  }
  KVL_FUZZ_CHECK(skin.IconFiles[0].empty() && skin.IconFiles[4].empty());
  return 0;
}
