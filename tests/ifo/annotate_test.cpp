// The words an annotated list file writes beside a value, and the values that
// get none (text the readers take whole, values not of their field's form).
#include "ifo/annotate.h"

#include <gtest/gtest.h>

#include "platform/profile_file.h"

namespace quillon {
namespace {

// Each row is a separate call of value_annotation, so rows share no state and a key may recur with
// other values. The key decides how digits are read: 00000000 is "no user operation prohibited"
// under vts_pgc_uop_ctl, "a plain cell" under a cell's cat key and "a chain no menu enters by"
// under vtsm_lui_pgc_cat.
TEST(Annotation, WordsForEachKindOfCodedValue) {
  struct Case {
    const char* section;
    // Numbers inside a key pick an instance, not a form: the cell001_cat and cell002_cat rows are
    // read by the same rules.
    const char* key;
    // Written as in a list file: coded fields are hex digits, with or without a leading x, while
    // sector addresses are decimal. So 31 for vmg_ea is a last sector counted from 0, giving 32
    // sectors of 2048 bytes, 64 KiB.
    const char* value;
    // Compared in full, punctuation included; an empty string means the value must get no comment.
    const char* words;
  };
  // Times are packed decimal with the frame rate in the top two bits of the last byte: in 000001d5
  // the seconds are 01, and d5 splits into rate bits 11 (29.97 fps) and 15 frames, so 1 + 15/29.97
  // gives 1.501 s. In vmg_cat a set bit shuts a region out: fe leaves only region 1, and 00 leaves
  // all eight. In vts_pgc_uop_ctl each set bit is one prohibition, so x02000801 lists bits 0, 11
  // and 25, the last by number.
  const Case cases[] = {
      {"vts_pgcit01", "vts_pgc_post1", "3002000000010000", "JumpTT title 1"},
      {"fp_pgci", "pgc_pre1", "x3006000100c00000", "JumpSS VMGM PGC 1"},
      {"vts_pgcit01", "vts_pgc_cell12", "00a1000e00020006", "if (g14 == 2) Goto line 6"},
      {"vts_pgcit01", "vts_pgc_post1", "30020000000100", ""},  // seven bytes: no command
      {"vts_pgcit01", "vts_pgc_pb_tm", "00000640", "0:00:06.000 at 25 fps"},
      {"vts_pgcit01", "vts_pgc_c_pbit_cell002_pbtm", "000001d5", "0:00:01.501 at 29.97 fps"},
      {"vts_pgcit01", "vts_pgc_uop_ctl", "00000000", "no user operation prohibited"},
      {"vts_pgcit01", "vts_pgc_uop_ctl", "00000004", "prohibited: title play"},
      {"vts_pgcit01", "vts_pgc_uop_ctl", "x02000801",
       "prohibited: title or time play, root menu call, reserved bit 25"},
      {"vts_pgcit01", "vts_pgc_cnt", "00000301", "3 programs, 1 cell"},
      {"vts_pgcit01", "vts_pgc_c_pbit_cell001_cat", "00000000", "a plain cell"},
      {"vts_pgcit01", "vts_pgc_c_pbit_cell002_cat", "5c00ff02",
       "the first cell of an angle block, seamless, interleaved, a still until the viewer goes "
       "on, cell command 2"},
      {"vmgm_lu01_01", "vmgm_pgc_c_pbit_cell001_cat", "08000300", "seamless, a still of 3 s"},
      {"vtsm_pgci_ut", "vtsm_lu_srp01_exst", "88", "menus: root, chapter"},
      {"vmgm_pgci_ut", "vmgm_lu_srp01_exst", "80", "menus: title"},
      {"vtsm_pgci_ut", "vtsm_lu_srp02_exst", "00", "no menu"},
      {"vts_pgcit01", "vts_pgc_ast_ctlt02", "8100", "available: the VOBs' audio stream number 1"},
      {"vts_pgcit01", "vts_pgc_ast_ctlt03", "0000", "not available"},
      {"vtsi_mat", "vts_ast_atrt01", "04c1656e00000000", "AC-3 2 ch 48 kHz, en English"},
      {"vtsi_mat", "vts_ast_atrt02", "8485667200000000", "LPCM 24 bit 6 ch 48 kHz, fr French"},
      {"vtsi_mat", "vts_ast_atrt03", "0000000000000000", ""},  // a record no stream fills
      {"vtsi_mat", "vts_mu_ast_atrt01", "000000000000000000000000000000000000000000000001", ""},
      {"vtsi_mat", "vts_mu_ast_atrt02", "fe010c0309000000000000000000000000000000000000ff",
       "karaoke: channel 1 guide melody; channel 2 guide vocal 1, guide vocal 2; channel 3 "
       "guide melody A, sound effect A; channel 4 guide vocal 1, sound effect B"},
      {"vmgi_mat", "vmgm_ast_atr", "x00c1000000000000", "AC-3 2 ch 48 kHz, no language"},
      {"vts_atrt", "vts_atrt_srp001_vts_ast_atr02", "x4441646500000000",
       "MPEG-1 2 ch 48 kHz, de German"},
      {"vtsi_mat", "vts_spst_atrt01", "0100656e0000", "en English"},
      {"vtsi_mat", "vts_v_atr", "5300", "MPEG-2 720x576 4:3 PAL"},
      {"vtsi_mat", "vts_v_atr", "4d00", "MPEG-2 720x480 16:9 NTSC (pan-scan allowed)"},
      {"vtsm_pgci_ut", "vtsm_lu_srp01_lcd", "en", "en English"},
      {"vtsm_pgci_ut", "vtsm_lu_srp01_lcd", "xffff", "no language (0xffff, unspecified)"},
      {"vtsm_pgci_ut", "vtsm_lu_srp01_lcd", "x2461", ""},
      {"vts_pgcit", "vts_pgc_cat01", "81000000", "entry chain of title 1"},
      {"vts_pgcit", "vts_pgc_cat02", "02000000", "chain of title 2"},
      {"vtsm_lu01_01", "vtsm_lui_pgc_cat", "83000000", "entry chain of the root menu"},
      {"vmgm_lu01_01", "vmgm_lui_pgc_cat", "x82000000", "entry chain of the title menu"},
      {"vtsm_lu01_02", "vtsm_lui_pgc_cat", "00000000", "a chain no menu enters by"},
      {"vmgi_mat", "vmg_cat", "x00fe0000", "plays in regions 1"},
      {"vmgi_mat", "vmg_cat", "x00000000", "plays in regions 1, 2, 3, 4, 5, 6, 7, 8"},
      {"vmgi_mat", "vmg_ea", "31", "32 sectors, 64 KiB; computed by the assembly"},
      {"vtsi_mat", "vts_ea", "536", "537 sectors, 1.0 MiB; computed by the assembly"},
      {"vtsi_mat", "vts_pgcit_sa", "2", "computed by the assembly"},
      {"vtsi_mat", "reserved_byte047", "01", "a byte no field holds, kept as the disc has it"},
      {"vts_ptt_srpt", "vts_ttu_ns", "2",
       "a title's chapters are the ptt_srp_pgcn_PGC_PROGRAM keys between its ttu_saNN and the "
       "next: the order of this section matters"},
      // Read as text, whole: a comment would become part of the value.
      {"vmgi_mat", "vmg_id", "DVDVIDEO-VMG", ""},
      {"vmgi_mat", "pvr_id", "DVDAuthor 0.7.2", ""},
      {"vts_ptt_srpt", "ptt_srp_pgcn_001_001", "true", ""},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the streamed section, key and value
  // tell which row failed, since all rows share this one statement.
  for (const Case& c : cases)
    EXPECT_EQ(value_annotation(c.section, c.key, c.value), c.words)
        << "[" << c.section << "] " << c.key << "=" << c.value;
}

// Covers what single values cannot show: a comment already on a line stays as it is, with nothing
// added, and words may depend on a neighbouring key.
TEST(Annotation, TheListFileGetsItsWordsAfterASemicolonOnce) {
  ProfileFile list;
  list.parse(
      "[vtsi_mat]\nvts_id=DVDVIDEO-VTS\nvts_v_atr=5300\n[vts_pgcit01]\n"
      "vts_pgc_post1=3002000000010000 ; mine\n[vts_c_adt]\nc_001_vob001_vts_cp_sa=0\n"
      "c_001_vob001_vts_cp_ea=511\nc_002_vob001_vts_cp_ea=7\n");
  // The list is changed in place, and the whole text is compared, so key order and the two spaces
  // before an added semicolon count too. Sectors 0 to 511 make 512 sectors, or 1.0 MiB, noted on
  // the end key alone; c_002 has no start sector and stays bare.
  annotate_list_file(list);
  // A cell's size needs both its sectors.
  EXPECT_EQ(list.serialize(),
            "[vtsi_mat]\nvts_id=DVDVIDEO-VTS\nvts_v_atr=5300  ; MPEG-2 720x576 4:3 PAL\n"
            "[vts_pgcit01]\nvts_pgc_post1=3002000000010000 ; mine\n[vts_c_adt]\n"
            "c_001_vob001_vts_cp_sa=0\n"
            "c_001_vob001_vts_cp_ea=511  ; the last sector of a cell of 512 sectors, 1.0 MiB\n"
            "c_002_vob001_vts_cp_ea=7\n");
}

}  // namespace
}  // namespace quillon
