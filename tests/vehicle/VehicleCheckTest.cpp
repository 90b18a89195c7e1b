// The vehicle checker on small vehicles written by the tests: a clean BVE
// Trainsim vehicle and OpenBVE folder pass, one planted fault per kind is
// named with its file and line, the text readers take Shift_JIS, CRLF and
// the formats' case rules, and the PE/ELF reader reads the project's own
// artifacts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host/vehicle/Binary.h"
#include "host/vehicle/TextFile.h"
#include "host/vehicle/VehicleCheck.h"

namespace lumorax::vehicle {
namespace {

// Builds small vehicles in a temporary folder, runs checkVehicle on them and searches the result
// for findings by kind, file and line. DLLs and bitmaps are assembled as bytes in memory, so the
// vehicle tests need no real binary. The fixture makes the folder and both DLL images; a test then
// writes a clean vehicle and overwrites single files to plant a fault. Table tests renew the
// folder for each case, so that no fault reaches the next one. The last tests call readBinary
// directly, on built artifacts and on damaged images.
void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Stores the low byte first, as PE, BMP and the ELF header below need it. It overwrites in place,
// so the string must already reach to at + 2.
void put16(std::string* s, size_t at, uint32_t v) {
    (*s)[at] = static_cast<char>(v & 0xFF);
    (*s)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Two 16-bit halves, low half first: 0x1000 becomes the bytes 00 10 00 00.
void put32(std::string* s, size_t at, uint32_t v) {
    put16(s, at, v & 0xFFFF);
    put16(s, at + 2, v >> 16);
}

// A minimal DLL: headers, one section holding the export directory with the
// given names, exported under `dllName`.
std::string peImage(uint16_t machine, const std::vector<std::string>& names,
                    const std::string& dllName) {
    // The 64-bit optional header is 16 bytes longer than the 32-bit one, which moves the data
    // directories from offset 96 to 112 and the section table along with them.
    const bool wide = machine == kPeMachineAmd64;
    // The headers fit into the first 0x1000 bytes and the export section fills the second 0x1000.
    // Fields not written below stay zero.
    std::string s(0x2000, '\0');
    s[0] = 'M';
    s[1] = 'Z';
    // The DOS header's field at 0x3C holds the offset of the PE signature. The COFF header follows
    // its four bytes, hence 0x44.
    put32(&s, 0x3C, 0x40);
    // The length is given because the literal holds zero bytes; without it the string would end
    // after "PE".
    s.replace(0x40, 4, std::string("PE\0\0", 4));
    const size_t coff = 0x44;
    const uint16_t optionalSize = wide ? 240 : 224;
    put16(&s, coff, machine);
    put16(&s, coff + 2, 1);
    // A reader finds the section table through this size: 0x44 + 20 + 240 = 0x148 for the 64-bit
    // image, and 0x138 for the 32-bit one.
    put16(&s, coff + 16, optionalSize);
    put16(&s, coff + 18, 0x2022); // executable, large-address aware, DLL
    const size_t optional = coff + 20;
    // This magic number tells a reader which of the two optional header layouts follows.
    put16(&s, optional, wide ? 0x20B : 0x10B);
    const size_t dirs = optional + (wide ? 112 : 96);
    // The directory count stands right before the directories. Entry 0 is the export directory,
    // here at address 0x1000 with a size of 0x800.
    put32(&s, dirs - 4, 16);
    put32(&s, dirs, 0x1000);
    put32(&s, dirs + 4, 0x800);
    const size_t section = optional + optionalSize;
    s.replace(section, 6, ".edata");
    put32(&s, section + 8, 0x1000);  // virtual size
    // The virtual address equals the raw offset, so an address stored in the image is also an
    // index into the string. If either changes, the addresses written below must be converted.
    put32(&s, section + 12, 0x1000); // virtual address
    put32(&s, section + 16, 0x1000); // raw size
    put32(&s, section + 20, 0x1000); // raw offset
    const uint32_t raw = 0x1000;
    // The name table starts 0x100 bytes into the section and the text 0x100 after that, which
    // leaves room for 64 four-byte entries before the two overlap.
    const uint32_t nameTable = 0x1100;
    uint32_t text = 0x1200;
    put32(&s, raw + 12, text);
    s.replace(text, dllName.size(), dllName);
    // The extra 1 skips a byte that is still zero from the fill and so ends the name.
    text += static_cast<uint32_t>(dllName.size()) + 1;
    // Ordinal base, then the number of functions and of names. The function addresses and ordinals
    // stay zero: the image is made for reading export names, not for loading.
    put32(&s, raw + 16, 1);
    put32(&s, raw + 20, static_cast<uint32_t>(names.size()));
    put32(&s, raw + 24, static_cast<uint32_t>(names.size()));
    put32(&s, raw + 32, nameTable);
    // Each name takes its size plus one byte of text, and its table entry points to its first
    // character. Replacing exactly as many bytes as are inserted keeps the image at 0x2000 bytes,
    // so earlier offsets hold.
    for (size_t i = 0; i < names.size(); ++i) {
        put32(&s, nameTable + 4 * i, text);
        s.replace(text, names[i].size(), names[i]);
        text += static_cast<uint32_t>(names[i].size()) + 1;
    }
    return s;
}

// A BMP header of the given size: the checker reads no pixels.
std::string bmp(int32_t width, int32_t height) {
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    // 54 bytes are the 14-byte file header plus the 40-byte info header, whose own size goes to
    // offset 14. Width and height follow at 18 and 22.
    put32(&s, 2, 54);
    put32(&s, 14, 40);
    put32(&s, 18, static_cast<uint32_t>(width));
    put32(&s, 22, static_cast<uint32_t>(height));
    return s;
}

// The members are public because the planting lambdas reach them through a Vehicle&, which
// protected access would not allow even inside a derived test.
class Vehicle : public ::testing::Test {
  public:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/lumorax-vehicle-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The names come from the checker's own list, so the images stay complete plug-ins when
        // that list changes.
        const std::vector<std::string>& entry = pluginEntryPoints();
        dll32 = peImage(kPeMachineI386, entry, "lumorax86.dll");
        dll64 = peImage(kPeMachineAmd64, entry, "lumorax64.dll");
    }
    // Table tests also call this themselves before a new SetUp, because SetUp overwrites dir and
    // the former folder would then stay on disk.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string at(const std::string& name) const { return dir + "/" + name; }

    // A BVE Trainsim vehicle: every line below is numbered in the tests.
    void writeBve() {
        mkdir(at("bve").c_str(), 0777);
        writeFile(at("bve/lumorax86.dll"), dll32);
        writeFile(at("bve/lumorax64.dll"), dll64);
        writeFile(at("bve/Vehicle.txt"), "BveTs Vehicle 2.00\r\n"       // 1
                                         "# the sample cab\r\n"         // 2
                                         "Ats32 = lumorax86.dll\r\n"    // 3
                                         "Ats64 = lumorax64.dll\r\n"    // 4
                                         "Panel = panel\\panel.txt\r\n" // 5
                                         "Sound = sound.txt\r\n");      // 6
        mkdir(at("bve/panel").c_str(), 0777);
        writeFile(at("bve/panel/lamp.bmp"), bmp(16, 16));
        // Eleven frames of 16 pixels make 176, matching the Interval of 16 in the panel. The
        // short-image case below writes ten frames and expects a finding.
        writeFile(at("bve/panel/digits.bmp"), bmp(16, 16 * 11));
        writeFile(at("bve/panel/panel.txt"), "BveTs Instrument Panel 2.01\n" // 1
                                             "[This]\n"                      // 2
                                             "DaytimeImage = lamp.bmp\n"     // 3
                                             "[PilotLamp]\n"                 // 4
                                             "Subject = ats122\n"            // 5
                                             "DaytimeImage = lamp.bmp\n"     // 6
                                             "[DigitalNumber]\n"             // 7
                                             "Subject = ats158\n"            // 8
                                             "DaytimeImage = digits.bmp\n"   // 9
                                             "Interval = 16\n");             // 10
        // An empty file is enough: the clean vehicle passes with it, so its content is not judged.
        writeFile(at("bve/alarm.wav"), "");
        writeFile(at("bve/sound.txt"), "BveTs Vehicle Sound 3.00\n" // 1
                                       "[Ats]\n"                    // 2
                                       "31 = alarm.wav\n");         // 3
    }

    void writeOpenBve() {
        mkdir(at("obve").c_str(), 0777);
        writeFile(at("obve/lumorax86.dll"), dll32);
        writeFile(at("obve/lumorax64.dll"), dll64);
        writeFile(at("obve/ats.cfg"), "lumorax86.dll\n");
        writeFile(at("obve/lamp.bmp"), bmp(16, 16));
        writeFile(at("obve/panel2.cfg"), "; panel\n"                   // 1
                                         "[PilotLamp]\n"               // 2
                                         "Subject = ats106\n"          // 3
                                         "DaytimeImage = lamp.bmp\n"); // 4
        writeFile(at("obve/doors.wav"), "");
        writeFile(at("obve/sound.cfg"), "Version 1.0\n[Ats]\n232 = doors.wav\n");
        // The second and fourth values under #CAR are the motor cars and trailers, 2 + 4 = 6 cars.
        // Under #HANDLE the 5 and the 8 are the power and brake notches.
        writeFile(at("obve/train.dat"), "OPENBVE\n"
                                        "#HANDLE\n0\n5\n8\n0\n"
                                        "#CAR\n30\n2\n25\n4\n20\n");
    }

    std::string dir;
    std::string dll32;
    std::string dll64;
};

// Returns the first match in the order of the findings, or null. The pointer leads into r, so the
// result must be kept in a variable while it is used.
const Finding* findKind(const CheckResult& r, Kind kind, Severity severity) {
    for (const Finding& f : r.findings) {
        if (f.kind == kind && f.severity == severity) {
            return &f;
        }
    }
    return nullptr;
}

// Gives failure messages all findings, so that a missed expectation shows what was reported in its
// place.
std::string dump(const CheckResult& r) {
    std::string out;
    for (const Finding& f : r.findings) {
        out += f.file + ":" + std::to_string(f.line) + ": " + f.text + "\n";
    }
    return out;
}

TEST_F(Vehicle, CleanVehiclesOfBothHostsHaveNoError) {
    writeBve();
    writeOpenBve();
    const CheckResult bve = checkVehicle(at("bve/Vehicle.txt"), {});
    EXPECT_EQ(bve.errors(), 0) << dump(bve);
    EXPECT_EQ(bve.exitStatus(), 0);
    // The vehicle leaves most displays out: reported, not wrong.
    const Finding* coverage = findKind(bve, Kind::Coverage, Severity::Warning);
    // With the errors and the exit status at 0 above, this warning shows that warnings alone do
    // not change the status.
    ASSERT_NE(coverage, nullptr);
    const CheckResult obve = checkVehicle(at("obve"), {});
    EXPECT_EQ(obve.errors(), 0) << dump(obve);
    EXPECT_EQ(obve.exitStatus(), 0);
    EXPECT_EQ(obve.cars, 6); // 2 motor cars and 4 trailers
    bool sideOneNamed = false;
    for (const Finding& f : obve.findings) {
        sideOneNamed =
            sideOneNamed || (f.kind == Kind::Coverage &&
                             f.text.find("no element reads ats171-176") != std::string::npos);
    }
    EXPECT_TRUE(sideOneNamed) << dump(obve);
}

// One fault planted per kind, each named with its file and line.
TEST_F(Vehicle, EachPlantedFaultIsNamedWithItsFileAndLine) {
    // Both clean vehicles are on disk when plant runs, so a case changes just the one file it is
    // about, and the checked path picks the vehicle.
    struct Case {
        const char* what;
        std::function<void(Vehicle&)> plant;
        const char* check; // path checked, from the temporary folder
        Kind kind;
        const char* file; // the file the finding names, from the temporary folder
        int32_t line;
    };
    const Case cases[] = {
        {"lamp on a slot never written",
         [](Vehicle& v) {
             writeFile(v.at("bve/panel/panel.txt"), "BveTs Instrument Panel 2.01\n[PilotLamp]\n\n"
                                                    "SUBJECT = Ats3\nDaytimeImage = lamp.bmp\n");
         },
         "bve/Vehicle.txt", Kind::UnwrittenSlot, "bve/panel/panel.txt", 4},
        {"digit image one frame short",
         [](Vehicle& v) { writeFile(v.at("bve/panel/digits.bmp"), bmp(16, 16 * 10)); },
         "bve/Vehicle.txt", Kind::DigitFrames, "bve/panel/panel.txt", 9},
        {"missing sound file", [](Vehicle& v) { std::remove(v.at("bve/alarm.wav").c_str()); },
         "bve/Vehicle.txt", Kind::MissingFile, "bve/sound.txt", 3},
        {"Ats64 naming a 32-bit DLL",
         [](Vehicle& v) { writeFile(v.at("bve/lumorax64.dll"), v.dll32); }, "bve/Vehicle.txt",
         Kind::PluginMachine, "bve/Vehicle.txt", 4},
        {"ats.cfg naming the 64-bit DLL",
         [](Vehicle& v) { writeFile(v.at("obve/ats.cfg"), "\r\nlumorax64.dll\r\n"); }, "obve",
         Kind::PluginMachine, "obve/ats.cfg", 2},
        {"PilotLamp on a picture slot",
         [](Vehicle& v) {
             writeFile(v.at("obve/panel2.cfg"),
                       "[PilotLamp]\nSubject = ats128\nDaytimeImage = lamp.bmp\n");
         },
         "obve", Kind::LampValues, "obve/panel2.cfg", 2},
        {"needle range that misses the values",
         [](Vehicle& v) {
             writeFile(v.at("obve/panel2.cfg"),
                       "[Needle]\nSubject = ats165\nMinimum = 0\nMaximum = 5\n");
         },
         "obve", Kind::GaugeRange, "obve/panel2.cfg", 3},
        {"sound slot never played",
         [](Vehicle& v) {
             writeFile(v.at("obve/sound.cfg"), "Version 1.0\n[ats]\n\n7 = doors.wav\n");
         },
         "obve", Kind::UnwrittenSlot, "obve/sound.cfg", 4},
        {"a DLL that is not an ATS plug-in",
         [](Vehicle& v) {
             // The machine is right for Ats32 and only the exports are too few, so the finding
             // must be PluginIdentity and not PluginMachine.
             writeFile(v.at("bve/lumorax86.dll"),
                       peImage(kPeMachineI386, {"Load", "Elapse"}, "other.dll"));
         },
         "bve/Vehicle.txt", Kind::PluginIdentity, "bve/Vehicle.txt", 3},
        {"Ats32 naming the Linux build",
         [](Vehicle& v) {
             std::string elf(0x40, '\0');
             // The literal is split because a hex escape takes all hex digits that follow: "\x7FE"
             // would swallow the E. The two bytes after ELF mark a 32-bit, little-endian file.
             elf.replace(0, 6,
                         "\x7F"
                         "ELF\x01\x01");
             put16(&elf, 18, kElfMachine386);
             writeFile(v.at("bve/lumorax86.dll"), elf);
         },
         "bve/Vehicle.txt", Kind::PluginMachine, "bve/Vehicle.txt", 3},
        {"the four-car power shift past the vehicle's notches",
         [](Vehicle& v) {
             // Two trailers in place of four make a train of 2 + 2 = 4 cars with 5 power notches.
             // The finding points to the #HANDLE line, not to the count itself.
             writeFile(v.at("obve/train.dat"),
                       "OPENBVE\n#HANDLE\n0\n5\n8\n0\n#CAR\n30\n2\n25\n2\n");
         },
         "obve", Kind::Notches, "obve/train.dat", 2},
        // Read into a 32-bit count, 10^21 was undefined behaviour.
        {"a notch count beyond any train",
         [](Vehicle& v) {
             writeFile(v.at("obve/train.dat"),
                       "OPENBVE\n#HANDLE\n0\n822222222222222222225\n8\n0\n");
         },
         "obve", Kind::Syntax, "obve/train.dat", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework has already run SetUp once, so the order is remove, then create. The
        // folder of the last case is removed by the framework's own TearDown.
        TearDown();
        SetUp();
        writeBve();
        writeOpenBve();
        c.plant(*this);
        const CheckResult r = checkVehicle(at(c.check), {});
        bool named = false;
        for (const Finding& f : r.findings) {
            // Kind, file and line must agree in a single finding. A Note does not count, since it
            // would not tell the user that something is wrong.
            named = named || (f.kind == c.kind && f.file == at(c.file) && f.line == c.line &&
                              f.severity != Severity::Note);
        }
        EXPECT_TRUE(named) << dump(r);
        // Notch counts and train.dat's numbers are warnings: the vehicle still runs.
        if (c.kind != Kind::Notches && c.kind != Kind::Syntax) {
            EXPECT_EQ(r.exitStatus(), 1) << dump(r);
        }
    }
}

TEST_F(Vehicle, ShiftJisTextAndFileNamesCrlfAndCaseAreRead) {
    writeBve();
    // "ランプ.bmp" on disk in Shift_JIS bytes, named in a Shift_JIS panel file.
    const std::string sjisName = "\x83\x89\x83\x93\x83\x76.bmp";
    // The file name on disk is the raw Shift_JIS bytes, while lines are handed out as UTF-8, so
    // the checker has to open the image by the bytes of the panel file.
    writeFile(at("bve/panel/" + sjisName), bmp(16, 16));
    // The encoding is declared after the colon in the header. Key case, CRLF endings, a comment
    // line and a comment behind a value are mixed in, and none may cause an error.
    writeFile(at("bve/panel/panel.txt"), "BveTs Instrument Panel 2.01:shift_jis\r\n"
                                         "; \x95\x5c\x8e\xa6\x93\x94\r\n" // comment: 表示灯
                                         "[PILOTLAMP]\r\n"
                                         "subject = ATS122 # alarm\r\n"
                                         "daytimeimage = " +
                                             sjisName + "\r\n");
    const CheckResult r = checkVehicle(at("bve/Vehicle.txt"), {});
    EXPECT_EQ(r.errors(), 0) << dump(r);
    bool lampNoted = false;
    for (const Finding& f : r.findings) {
        lampNoted = lampNoted || (f.kind == Kind::Element && f.line == 4 &&
                                  f.text.find("overspeed alarm lamp") != std::string::npos);
    }
    EXPECT_TRUE(lampNoted) << dump(r);

    // Undeclared Shift_JIS is read as Shift_JIS, with a warning for BVE Trainsim.
    TextFile text;
    std::string error;
    // The header names no encoding, and 0x83 cannot begin a UTF-8 character, so the reader has to
    // guess.
    writeFile(at("sjis.txt"), "BveTs Vehicle Sound 3.00\n; \x83\x65\x83\x58\x83\x67\n");
    ASSERT_TRUE(readTextFile(at("sjis.txt"), true, &text, &error));
    EXPECT_TRUE(text.guessed);
    ASSERT_EQ(text.lines.size(), 2u);
    EXPECT_EQ(text.lines[1].text, "; \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"); // テスト
}

TEST_F(Vehicle, AVehicleForOtherPluginsReadsWithEverySubjectReported) {
    writeBve();
    std::string panel = "BveTs Instrument Panel 2.01\n";
    const char* subjects[] = {"kmph",     "bc",     "ats3", "ats255", "ats300",
                              "ats122d1", "ats154", "atsx", "door"};
    for (const char* s : subjects) {
        panel += std::string("[DigitalNumber]\nSubject = ") + s +
                 "\nDaytimeImage = digits.bmp\nInterval = 16\n";
    }
    panel += "this line is no key\n[Unknown]\nSubject = ats122\n";
    writeFile(at("bve/panel/panel.txt"), panel);
    const CheckResult r = checkVehicle(at("bve/Vehicle.txt"), {});
    int32_t subjectLines = 0;
    const Finding* syntax = nullptr;
    for (const Finding& f : r.findings) {
        if (f.file == at("bve/panel/panel.txt") && f.line > 0 && (f.line - 3) % 4 == 0 &&
            f.line <= 3 + 4 * 8 &&
            (f.kind == Kind::Element || f.kind == Kind::UnwrittenSlot ||
             f.kind == Kind::NoSuchSlot)) {
            ++subjectLines;
        }
        // Keeps the first syntax finding, so later ones cannot replace the line that is checked.
        if (f.kind == Kind::Syntax && syntax == nullptr) {
            syntax = &f;
        }
    }
    EXPECT_EQ(subjectLines, 9) << dump(r);
    ASSERT_NE(syntax, nullptr);
    EXPECT_EQ(syntax->line, 38);
    EXPECT_EQ(r.exitStatus(), 1); // ats3, ats255 and ats300 are wrong for this plug-in
}

TEST_F(Vehicle, AFileThatCannotBeReadExitsTwo) {
    writeBve();
    EXPECT_EQ(checkVehicle(at("bve/none.txt"), {}).exitStatus(), 2);
    // The header belongs to another kind of file. Status 2 must result although Vehicle.txt itself
    // can be read.
    writeFile(at("bve/sound.txt"), "BveTs Map 2.02\n[Ats]\n");
    const CheckResult r = checkVehicle(at("bve/Vehicle.txt"), {});
    EXPECT_EQ(r.exitStatus(), 2);
    const Finding* header = findKind(r, Kind::Header, Severity::Unreadable);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->line, 1);
    // This Vehicle.txt names no sound file, so the broken sound.txt from the step before cannot be
    // the cause of status 2; the unknown encoding is.
    writeFile(at("bve/Vehicle.txt"),
              "BveTs Vehicle 2.00:no-such-encoding\nAts32 = lumorax86.dll\n");
    EXPECT_EQ(checkVehicle(at("bve/Vehicle.txt"), {}).exitStatus(), 2);
}

// Inputs the fuzz target found (fuzz/vehicle-regressions/): the words a
// finding quotes print as plain text, and a line naming a device is reported,
// not read until memory runs out.
TEST_F(Vehicle, QuotedWordsPrintAsPlainTextAndDevicesAreNotRead) {
    struct Case {
        const char* what;
        std::string vehicle; // Vehicle.txt
        Kind kind;
        const char* file; // "": Vehicle.txt
        int32_t line;
        const char* shown; // in the finding's text
    };
    const Case cases[] = {
        // Keys are compared in lower case: the escape's 'J' shows as 'j'.
        {"control characters in a key",
         "BveTs Vehicle 2.00\nfo\x01o\x1B[2J = 1\nAts32 = lumorax86.dll\n", Kind::Syntax, "", 2,
         "'fo\\x01o\\x1B[2j'"},
        {"an encoding name that is no UTF-8", "BveTs Vehicle 2.00:\xFF\xFEx\n", Kind::Header, "", 1,
         "'\\xFF\\xFEx'"},
        {"a panel naming /dev/zero", "BveTs Vehicle 2.00\nPanel = /dev/zero\n", Kind::MissingFile,
         "/dev/zero", 0, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        writeBve();
        writeFile(at("bve/Vehicle.txt"), c.vehicle);
        const CheckResult r = checkVehicle(at("bve/Vehicle.txt"), {});
        // A named path is compared as it stands, because /dev/zero is absolute and does not lie
        // below the temporary folder.
        const std::string file = *c.file != '\0' ? c.file : at("bve/Vehicle.txt");
        bool named = false;
        for (const Finding& f : r.findings) {
            named = named || (f.kind == c.kind && f.file == file && f.line == c.line &&
                              f.text.find(c.shown) != std::string::npos);
        }
        EXPECT_TRUE(named) << dump(r);
        // The report is printed to a temporary file and read back byte by byte, so that the check
        // covers everything printResult writes and not just the quoted word.
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        printResult(r, out);
        std::rewind(out);
        // An int, because EOF must stay distinct from the byte 0xFF, which is one of the bytes
        // this loop has to catch.
        int ch = 0;
        while ((ch = std::fgetc(out)) != EOF) {
            EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << "byte " << ch;
        }
        std::fclose(out);
    }
}

TEST(Binary, TheProjectsArtifactsHaveTheirMachineAndTheSixteenEntryPoints) {
    struct Case {
        const char* file;
        BinaryFormat format;
        int32_t bits;
    };
    const Case cases[] = {
        {"linux64/lumorax64.so", BinaryFormat::Elf, 64},
        {"linux32/lumorax86.so", BinaryFormat::Elf, 32},
        {"win64/lumorax64.dll", BinaryFormat::Pe, 64},
        {"win32/lumorax86.dll", BinaryFormat::Pe, 32},
    };
    // Counts the artifacts found, while absent collects the others for the skip message.
    int32_t read = 0;
    std::string absent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(LUMORAX_DIST) + "/" + c.file;
        struct stat st;
        // An artifact that is not built is passed over, so one missing preset does not stop the
        // checks of the others.
        if (stat(path.c_str(), &st) != 0) {
            absent += std::string(" ") + c.file;
            continue;
        }
        ++read;
        BinaryInfo info;
        ASSERT_TRUE(readBinary(path, &info)) << info.error;
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.wordBits, c.bits);
        // Compares the whole list, so an extra export, a missing one or another order fails as
        // well.
        EXPECT_EQ(info.exports, pluginEntryPoints());
        if (c.format == BinaryFormat::Pe) {
            EXPECT_TRUE(info.dll);
        }
    }
    // The 4 is the number of rows in the table and must change with it. The artifacts that exist
    // have been checked by this point.
    if (read < 4) {
        GTEST_SKIP() << "not built:" << absent << " (build the native32, win64 and win32 presets)";
    }
}

TEST(Binary, CutShortOrForeignFilesAreReportedNotRead) {
    char tmpl[] = "/tmp/lumorax-binary-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string full = peImage(kPeMachineAmd64, pluginEntryPoints(), "lumorax64.dll");
    // 0x80 ends inside the optional header, and 0x1104 keeps the headers, the export directory and
    // just one name table entry. In the third input the signature offset reads 0xFFFFFFFF, far
    // outside its 102 bytes.
    const std::string cases[] = {full.substr(0, 0x80), full.substr(0, 0x1104),
                                 "MZ" + std::string(100, '\xFF'), "plain text, no binary", ""};
    for (const std::string& bytes : cases) {
        writeFile(dir + "/x.dll", bytes);
        // A new BinaryInfo for each input, so an error text left from the one before cannot
        // satisfy the check.
        BinaryInfo info;
        EXPECT_FALSE(readBinary(dir + "/x.dll", &info)) << bytes.size();
        EXPECT_FALSE(info.error.empty());
    }
    // The uncut image has to be read in full, which shows that the failures above come from the
    // cuts and not from the way peImage builds it.
    writeFile(dir + "/x.dll", full);
    BinaryInfo info;
    ASSERT_TRUE(readBinary(dir + "/x.dll", &info)) << info.error;
    EXPECT_EQ(info.machine, kPeMachineAmd64);
    EXPECT_EQ(info.exportName, "lumorax64.dll");
    EXPECT_EQ(info.exports, pluginEntryPoints());
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
} // namespace lumorax::vehicle
