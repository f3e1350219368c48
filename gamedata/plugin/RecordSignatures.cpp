/*
 * Holds the plug-in reader's fixed signature tables and its small list helpers. A signature is
 * four bytes packed with the first character in the lowest byte. IsSignature accepts one only when
 * every byte is a digit, capital letter or underscore. SignatureSet is an open-addressed hash set
 * with linear probing; because it uses that same rule, zero never becomes a member and can mark an
 * empty slot. KnownSubrecordSignatures cuts the space-separated text into a vector once, and
 * KnownSignatureSet builds a set from that vector once. SplitText backs the 1-based
 * IndexInSplitText search.
 */
#include "RecordSignatures.h"

namespace {

// Four characters each, one space between; only the order matters to callers of the list.
constexpr std::string_view kKnownSignatureText =
    "ACBS AIDT ATKR BOD2 BODT CARD COCT CNAM CNTO CSGD CSME CSLR CSFL CSMD CIS1 DATA "
    "DESC DNAM EDID EPF2 EPF3 FULL ICON OBND PNAM PRKR PRKZ QNAM MO2S MO3S MO4S MO5S "
    "MO2T MO3T MO4T MO5T MOD2 MOD3 MOD4 MODL NAM4 NAM5 NAM6 NAM7 NAM8 NAM9 NAMA RNAM "
    "SHRT SNAM VTCK WNAM HCLF ZNAM TINI TINC TINV TIAS PKID PKC2 PFO2 PFOR SPCT SPLO "
    "TPLT DOFT FTST SOFT CSCR DPLT CRIF ONAM MODT FLTR NEXT ANAM MUST CITC YNAM KSIZ "
    "KWDA MDOB ETYP SPIT EFID EFIT CIS2 CTDA BAMT BIDS CRDT EAMT EITM TNAM VNAM INAM "
    "ENIT HNAM MNAM NAM1 GNAM LNAM BNAM SPED FLTV FNAM ALID DEMO DEVA DMIN DMAX ENAM "
    "HTID NAM0 ALCA ALCO ALCL ALDN ALED ALFD ALFE ALFR ALPC ALST ALUA ALLS ALFA QSTA "
    "QOBJ QSDT KNAM NNAM VMAD INDX SNDD ESCE TX00 TX01 TX02 TX03 TX04 TX05 TX06 TX07 "
    "DODT FOSK SCDA SCTX SCRO DALC PDTO POEA POCA POBA XNAM UNAM PLDT PKCU PSDT PRCB "
    "PTDA PTDT NAM2 NAM3 MOD5 ITXT PKDT CRVA CRGR PLCN PLVD VENV VENC VEND JAIL JOUT "
    "STOL WAIT SCRI BMDT MODB MO2B MO3B MO4B ICO2 NIFZ NIFT KFFZ RCLR RPLI RPLD RDAT "
    "RDWT RDMD RDSD RDMP RDOT RDGS RDSA RDMO REPL MODS MICO BIPL MODD BMCT MOSD DEST "
    "DSTD DSTF EFSD VATS VANM AONA BONA RCIL NVDL HSES RCWR EMSC RCSC GUPN GUEC HVFA "
    "CFRC SCFO ECMA STTB LBPU CHEC CHLT ECLS HDGR SISC LSEB SIEC FRST ETHV LSRC ECHS "
    "HSLB ECSC CHLB SIST UMAH BAST LTSC LBRI ECFO UECS FRSC QCFO FFHS LBLS ECSI BSSC "
    "ECRC UECM SCSI USTT DWDE LSSC ECHF HSRC LBHS COED FGGS FGGA FGTS HCLR CSDT CSDI "
    "CSDC ECOR ATKD ATKE SPOR SCIT TIFC WBDT FNPR XMRK FNMK SDSC SNDX LVLD LVLF LLCT "
    "LVLO LVLG NVER NVMI NVPP NVSI NVCI SOUL SLCP QSTI PFIG PFPC SCHR SCVR SCRV SLSD "
    "JNAM ATTR NAME UNES TINL MTNM PHWT HEAD MPAI MPAV AHCM AHCF TINT TINP TIND TIRS "
    "RPRM RPRF FTSF DFTF PHTN WKMV RNMV SWMV FLMV SNMV MTYP FTSM DFTM QUAL IMSP DMDL "
    "DMDT IDLF IDLC IDLT IDLA WLST ODBR ODBS ODBI ODLS ODLV PKM_ ODLI XCLL LTMP XCLW "
    "XCIM XLCN XOWN XCCM XCMO XCAS QTGL ALSP ALFC XCLC TVDT MHDT XCLR SPMV DMDS XEZN "
    "XPRM XLKR XSCL XLRT XTEL XNDP NVNM XLIG XRDS XEMI XAPD XAPR XRGD XPRD XPPA XLOC "
    "XMBO XRMR XLRM XLCM XMBR XPOD XALP XCNT XTNM XACT XILL XCWT XWEM XOCP XWCN XWCU "
    "XXXX XMBP XATR XTRI XESP OFST TRDT TCLT TWAT ALRT ALFL ALFI ALNA ALNT ALEQ ALEA "
    "KPKC CPKC AIAD BIAD CIAD DIAD EIAD FIAD GIAD HIAD IIAD JIAD KIAD LIAD MIAD NIAD "
    "OIAD PIAD QIAD RIAD SIAD TIAD PRKE PRKC EPFT EPFD PRKF AVSK ACPR ACSR ACER ACEC "
    "ACEP XLRL VNML VHGT VCLR BTXT ATXT VTXT BRUS MMRK XMRC XRDO NVVX NVTR NVCA NVGD "
    "NVDP FDNA TCLF TPIC PKDD PKFD PKAM CSTD CSAD CSSD XHLP XRGB NVEX XSED PKED BPTN "
    "BPNN BPNT BPNI BPND BASE RCQY RCOD RAGA XATO INFC INFX TCFU INTV RDID TDUM RAFD "
    "RAPS XPWR XRAD XAMT XAMC PKPT PUID IADX RAFB XCMT XRNK PGRP PGAG PGRR PGRI XLOD "
    "XGLB QSTR XTRG XHRS XIS2 XHOR XIBS MIC2 MWD1 MWD2 MWD3 MWD4 MWD5 MWD6 MWD7 WMD2 "
    "WNM1 WNM2 WNM3 WNM4 WNM5 WNM6 WNM7 WMI1 WMI2 WMI3 WMS1 WMS2 DAT2 LCSR LCEC LCID "
    "LCPR LCEP LCUN ACUN ACID RCPR MPRT FPRT MCHT FCHT RCEC RCSR RCUN PTRN INRD DAMA "
    "APPR OBTE OBTS OBTF STOP FIMD CVPA CDIX WAMD WZMD MASE TPTA PRPS MWGT NTRM PFRN "
    "MSDK MSDV FMRI FMRS TETI TEND MRSV LTPT LTPC FMIN STCP CS2H CS2D CS2E CS2F FTYP "
    "GWOR XLYR XMSP XRFG XLKT EPFB AVFL MO2F MO3F BSMP BSMB BSMS MO3C CUSD RBPC UNWP "
    "MPGN MPPC MPPK MPGS WMAP SRAC PTOP NTOP MSID MSM0 MSM1 MLSI ATKT ATKS SGNM SAPT "
    "SRAF SAKD STKD TTGP TTET TTEC TTED TTGE TTEF FMRN BMMP ATKW TTEB MPPI MPPN MPPM "
    "MPPT MPPF REPT ATTX RADR DSTA DAMC WGDR MODC LVLM LLKC BSIZ ISIZ ITID LVSG TRDA "
    "TSCE TSQS INCC NETO QTOP NPOT NNGT NNUT NQUT DTGT ACTV INTT SCQS IOVR DTID SSPN "
    "GREE STSC ALLA ALFV CRIS ALCS ALMI MODQ ALCC NPOS NQUS CSRA CSCV ITMC ITMS ITME "
    "ATTN FVPA TIQS AOR2 LFSP LFSD CS2K XPLK";

// The alphabet has 10 digits, 26 capitals and the underscore, so AlphabetIndex returns 0 through
// 36. Each valid four-byte value therefore maps to a distinct base-37 number.
constexpr int kSignatureAlphabet = 37;  // 0-9, A-Z, _

// Index of a signature byte in the alphabet, or -1.
constexpr int AlphabetIndex(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return 10 + (c - 'A');
    if (c == '_')
        return 36;
    // Lowercase letters, spaces, punctuation and the zero byte all land here. This is what makes
    // zero, and texts shorter than four bytes padded with zeros, invalid.
    return -1;
}

// The dense number of a valid signature (0 .. 37^4 - 1), or -1.
int SignatureNumber(std::uint32_t s)
{
    int n = 0;
    // Bytes are read from the lowest (the first character) upward, each as one base-37 digit. For
    // "NPC_" the digits are 23, 25, 12 and 36, so n = ((23*37+25)*37+12)*37+36 = 1199724, which is
    // below 37^4 = 1874161.
    for (int i = 0; i < 4; ++i) {
        int d = AlphabetIndex(std::uint8_t(s >> (8 * i)));
        // A single byte outside the alphabet rejects the whole value; IsSignature tests only for
        // this -1.
        if (d < 0)
            return -1;
        n = n * kSignatureAlphabet + d;
    }
    return n;
}

} // namespace

std::string SignatureText(std::uint32_t signature)
{
    // The result always has four characters; the zero bytes of a padded signature stay as '\0' and
    // are not dropped.
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[std::size_t(i)] = char(std::uint8_t(signature >> (8 * i)));
    return s;
}

std::span<const TypeLetter> RecordTypeLetters()
{
    // This function-local static is built on the first call and lives for the rest of the program,
    // so the returned span never outlives its array.
    static const std::array<TypeLetter, 15> kLetters{{
        {"ARMO", "A"}, {"CLOT", "C"}, {"WEAP", "W"}, {"AMMO", "O"}, {"SLGM", "G"},
        {"BOOK", "B"}, {"MISC", "M"}, {"KEYM", "K"}, {"INGR", "I"}, {"ALCH", "L"},
        {"SCRL", "R"}, {"SPEL", "S"}, {"SHOU", "H"}, {"NPC_", "N"}, {"CONT", "T"},
    }};
    return kLetters;
}

const std::vector<std::uint32_t>& KnownSubrecordSignatures()
{
    // The lambda runs once, on the first call. The vector keeps the text's order, so positions
    // from IndexOfInt match positions in the text.
    static const std::vector<std::uint32_t> kList = [] {
        std::vector<std::uint32_t> list;
        // Each entry takes five characters, four letters and one space. The i + 4 bound still
        // takes the last entry, which has no trailing space after it.
        for (std::size_t i = 0; i + 4 <= kKnownSignatureText.size(); i += 5)
            list.push_back(SignatureOf(kKnownSignatureText.substr(i, 4)));
        return list;
    }();
    return kList;
}

bool IsSignature(std::uint32_t value)
{
    return SignatureNumber(value) >= 0;
}

bool IsNumberedSubrecord(std::uint32_t signature)
{
    // The low byte is the signature's first character; the upper three bytes select the family.
    const std::uint32_t first = signature & 0xFF;
    switch (signature & 0xFFFFFF00) {
    // The case labels are compile-time constants because SignatureOf is constexpr. For example,
    // "A0TX" matches here, and its first byte 0x41 lies inside '0'..'Z'.
    case SignatureOf("?0TX") & 0xFFFFFF00: return first >= '0' && first <= 'Z';
    // Any first byte up to 'Z' is accepted, including zero. So "\0IAD" counts as numbered even
    // though IsSignature rejects it.
    case SignatureOf("?IAD") & 0xFFFFFF00: return first <= 'Z';
    default: return false;
    }
}

bool IsUpperName(std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t c : bytes)
        if (!((c >= 'A' && c <= 'Z') || c == '_'))
            return false;
    return true;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    // An empty separator cannot be searched for, so the whole text becomes one piece, or no piece
    // when the text is empty.
    if (separator.empty()) {
        if (!text.empty())
            parts.emplace_back(text);
        return parts;
    }
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos)
            break;
        parts.emplace_back(text.substr(from, at - from));
        // Moves past the separator. A separator right after another gives an empty piece: "a||b"
        // gives "a", "", "b".
        from = at + separator.size();
    }
    // When the text ends with a separator, from equals the text's size and no trailing empty piece
    // is added: "a|b|" gives only "a" and "b".
    if (from < text.size())
        parts.emplace_back(text.substr(from));
    return parts;
}

std::int32_t IndexInSplitText(std::string_view text, std::string_view list, std::string_view separator)
{
    // Splitting follows SplitText's rules, so "" is never found behind a trailing separator: "" in
    // "ARMO|" gives 0. When pieces repeat, the first match's position is returned.
    std::vector<std::string> parts = SplitText(list, separator);
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == text)
            return std::int32_t(i + 1);
    return 0;
}

std::int32_t IndexOfInt(std::span<const std::uint32_t> list, std::uint32_t value)
{
    // A linear scan; when values repeat, the first match wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value)
            return std::int32_t(i + 1);
    return 0;
}

// Starts with sixteen zero slots. Slot's mask needs a power-of-two size, and the doubling in Add
// keeps the size a power of two.
SignatureSet::SignatureSet() : slots_(kFirstSlots, 0) {}

const SignatureSet& KnownSignatureSet()
{
    // Built on the first call from the 696-entry list. Since growth keeps the set at most half
    // full, the 696 members end up in 2048 slots.
    static const SignatureSet known = [] {
        SignatureSet set;
        for (std::uint32_t s : KnownSubrecordSignatures())
            set.Add(s);
        return set;
    }();
    return known;
}

std::size_t SignatureSet::Slot(std::uint32_t signature) const
{
    // Multiplies the signature by an odd 64-bit constant, keeps the product's bits from 40 upward,
    // and masks them to the table size. That mask is only correct while slots_.size() is a power
    // of two.
    return std::size_t((std::uint64_t(signature) * 0x9E3779B97F4A7C15ull) >> 40) & (slots_.size() - 1);
}

void SignatureSet::Add(std::uint32_t signature)
{
    // Rejecting invalid values keeps zero out of the table, so a zero slot always means an empty
    // slot.
    if (!IsSignature(signature))
        return;
    // Checked before the duplicate test. With 16 slots, 8 members fit; the 9th call computes
    // (8+1)*2 = 18 > 16 and doubles the table to 32.
    if ((count_ + 1) * 2 > slots_.size()) {  // at most half full: probes stay short
        std::vector<std::uint32_t> old(slots_.size() * 2, 0);
        // After the swap, slots_ is the empty doubled table and old holds the previous members,
        // which are re-added one by one. The re-adding cannot trigger another growth, because the
        // count stays at most half of the old size.
        old.swap(slots_);
        count_ = 0;
        for (std::uint32_t s : old)
            if (s != 0)
                Add(s);
    }
    // Probing moves to the next slot and wraps around through the mask. The table is never full,
    // so an empty slot is always reached and the loop ends.
    for (std::size_t i = Slot(signature);; i = (i + 1) & (slots_.size() - 1)) {
        // A duplicate returns here without changing count_.
        if (slots_[i] == signature)
            return;
        if (slots_[i] == 0) {
            slots_[i] = signature;
            ++count_;
            return;
        }
    }
}

bool SignatureSet::Contains(std::uint32_t signature) const
{
    // Probing for zero would stop on the first empty slot and report true, so zero is ruled out
    // first.
    if (signature == 0)  // the empty slot's mark; never a signature
        return false;
    for (std::size_t i = Slot(signature);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i] == signature)
            return true;
        // Nothing is ever removed and insertion fills the first empty slot on the probe path, so
        // reaching an empty slot proves the signature is absent.
        if (slots_[i] == 0)
            return false;
    }
}
