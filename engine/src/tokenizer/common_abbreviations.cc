/*
 * Holds one blank-separated list of abbreviations per language code in a static table and turns
 * the list of a requested code into a vector of strings. common_abbreviations compares the code
 * with each entry, cuts the matching list at single blanks and keeps only pieces that end in a
 * period. No state is kept between calls, and each call builds a new vector.
 */
#include "tokenizer/common_abbreviations.h"

#include <utility>

namespace parlune::detail {
namespace {

// Entries separated by blanks.
const std::pair<const char*, const char*> kLists[] = {
    {"en",
     "a.m. p.m. e.g. i.e. etc. vs. mr. mrs. ms. dr. prof. st. jr. sr. inc. ltd. co. corp. "
     "dept. approx. jan. feb. apr. jul. aug. sept. oct. nov. dec. tues. thurs. u.s. u.k. u.n. "
     "ph.d. b.a. m.a. d.c. mt. ft. gov. sen. rep. gen. col. capt. lt. sgt. rev. fig. vol. pp. "
     "ca. cf. al. ave. blvd."},
    {"de",
     "z.b. d.h. u.a. usw. bzw. ca. vgl. nr. dr. prof. st. str. evtl. ggf. inkl. zzgl. bspw. "
     "u.u. o.ä. s.o. s.u. u.s.w. jh. jhd. mio. mrd. abs. abt. allg. geb. gest. hr. fr. "
     "tel. z.t. z.zt. v.a. i.d.r. dipl. ing. max. min. sog. chr. v.chr. n.chr."},
    {"fr",
     "etc. m. mm. mme. mmes. mlle. dr. pr. st. ste. av. bd. env. cf. p.ex. vol. éd. chap. "
     "art. fig. tél. n.d.l.r. j.-c."},
    {"it",
     "sig. sigg. sig.ra sig.na dott. dott.ssa prof. ing. avv. arch. on. geom. rag. ecc. pag. "
     "pagg. art. cap. cfr. es. fig. tel. ca. n. nn. vol. s.p.a. s.r.l. d.c. a.c. sec."},
    {"es",
     "sr. sra. srta. sres. dr. dra. lic. ing. prof. etc. pág. págs. núm. art. cap. vol. tel. "
     "aprox. av. avda. c. ej. p.ej. ee.uu. s.a. d.c. a.c. ud. uds. vd. vds. gral."},
    {"pt",
     "sr. sra. srs. dr. dra. prof. profa. eng. etc. pág. págs. art. cap. vol. tel. av. "
     "ex. p.ex. s.a. lda. ltda. a.c. d.c. n.º nº."},
    {"nl",
     "bijv. bv. d.w.z. enz. o.a. m.b.t. t.o.v. i.p.v. ca. dr. drs. ir. mr. prof. nr. blz. "
     "jl. mw. dhr. mevr. st. z.g. z.o.z. v.chr. n.chr."},
    {"sv",
     "kl. bl.a. t.ex. m.m. osv. ca. st. nr. s.k. dvs. fr.o.m. t.o.m. resp. jfr. d.v.s. "
     "o.s.v. m.fl. p.g.a. f.d. f.ö. s.a.s. prof. doc. fil.dr. mr. sek. tel. kr. "
     "jan. febr. aug. sept. okt. nov. dec."},
    {"da",
     "bl.a. f.eks. ca. nr. kl. osv. m.m. mht. dvs. pga. evt. hhv. jf. inkl. ekskl. kr. "
     "dr. prof. st. tlf. vedr. ang. iflg. el.lign. o.l. mv. s.k. aug. sept. okt. nov. dec."},
    {"nb",
     "bl.a. f.eks. ca. nr. kl. osv. m.m. mht. dvs. pga. evt. hhv. jf. inkl. kr. dr. prof. "
     "st. tlf. vedr. ang. iflg. o.l. mv. s.k. aug. sept. okt. nov. des. nrk."},
    {"fi", "esim. mm. ns. nk. jne. ym. yms. tms. ks. vrt. n. ts. eaa. jaa. klo. prof. tri. "
           "toim. myöh. ent. huom. lk. vs. ao. kts."},
    {"et", "nt. jne. jm. vms. s.t. st. u. ca. lk. nr. prof. dr. hr. pr. tel. vt. kl. a. "
           "ekr. pkr."},
    {"hu", "pl. stb. ill. ld. vö. kb. ún. dr. prof. sz. u. krt. tel. ny. kft. zrt. bt. "
           "özv. id. ifj. jan. febr. márc. ápr. jún. júl. aug. szept. okt. nov. dec."},
    {"cs", "např. tzv. tj. apod. atd. aj. resp. č. str. tel. mj. př. n.l. př.n.l. hod. min. "
           "sv. st. ing. mudr. judr. phdr. rndr. doc. prof. mgr. bc. ul. nám. kč."},
    {"sk", "napr. tzv. tj. atď. a.i. resp. č. str. tel. pozn. hod. min. sv. ing. mudr. judr. "
           "phdr. rndr. doc. prof. mgr. bc. ul. nám."},
    {"pl", "np. tzn. tj. itd. itp. m.in. ok. ul. nr. str. tel. dr. prof. inż. mgr. hab. "
           "godz. zob. wg. ww. r. tys. mln. mld. pkt. al. św."},
    {"sl", "npr. t.i. itd. ipd. oz. tj. dr. prof. mag. inž. št. str. tel. ul. sv. g. ga. "
           "mio. mrd. tisoč."},
    {"hr", "npr. tj. itd. sl. dr. prof. mr. ing. br. str. tel. ul. sv. god. st. "
           "tzv. mil. mlrd."},
    {"sr", "npr. tj. itd. dr. prof. mr. ing. br. str. tel. ul. sv. god. st. tzv. mil. "
           "mlrd."},
    {"lt", "pvz. t.y. kt. pan. gerb. prof. dr. doc. tel. g. nr. str. mln. mlrd. "
           "tūkst. a. m. val. min. sek."},
    {"lv", "piem. u.c. utt. t.i. t.sk. prof. dr. doc. tel. nr. str. ie. milj. mljrd. g. "
           "gs. pils."},
    {"ro", "dl. dna. dnul. dr. prof. ing. nr. pag. str. tel. etc. ș.a. s.a. ex. d.p.d.v. "
           "a.c. î.hr. d.hr."},
    {"is", "t.d. o.s.frv. þ.e. m.a. skv. u.þ.b. nr. kl. dr. sr. bls. o.fl. e.t.v. þ.á.m."},
    {"ga", "srl. m.sh. lch. uimh. dr. tuas. tel."},
    {"af", "bv. d.w.s. ens. mnr. mev. dr. prof. nr. bl. tel. ds. mej. st."},
    {"id", "dll. dsb. dst. sdr. tsb. yth. jl. no. hlm. dr. prof. ir. drs. h. s.h. tel. "
           "kab. kec. kel."},
    {"eu", "adib. etab. esan. or. zk. k. e.a. dr. prof. tel."},
    {"gl", "sr. sra. dr. dra. prof. etc. páx. núm. art. cap. vol. tel. av. ex. p.ex."},
    {"tr", "vb. vs. vd. bkz. dr. prof. doç. yrd. av. sn. st. tel. no. cad. sok. mah."},
    {"el", "κ.λπ. π.χ. δηλ. κ.ά. βλ. σελ. τηλ. αρ. κ. κα. δρ. καθ."},
    {"ru", "т.е. т.д. т.п. т.к. др. пр. см. ул. г. гг. д. стр. тыс. млн. млрд. руб. коп. "
           "им. св. проф. акад. доц."},
    {"uk", "т.д. т.п. т.ч. ін. інш. див. вул. р. рр. с. стор. тис. млн. млрд. грн. коп. "
           "ім. св. проф. акад. доц."},
    {"bg", "т.е. т.н. др. вж. напр. ул. г. гр. стр. хил. млн. млрд. лв. ст. проф. акад. "
           "доц. д-р."},
};

}  // namespace

std::vector<std::string> common_abbreviations(std::string_view lang) {
  // The English list also answers an empty code, so callers without a language still get defaults.
  if (lang.empty()) lang = "en";
  std::vector<std::string> out;
  // Every entry is compared and the loop does not stop at the first match. A code not in the table
  // matches none, and the result is empty.
  for (const auto& [code, list] : kLists) {
    if (lang != code) continue;
    std::string_view rest(list);
    while (!rest.empty()) {
      // For the last word `find` gives npos, and `substr(0, npos)` then takes the whole rest.
      const size_t blank = rest.find(' ');
      const std::string_view word = rest.substr(0, blank);
      // A piece must have at least one byte before its period, so "a." is kept but a lone "." is
      // dropped. The empty piece left by a doubled blank is also dropped. The length is in bytes:
      // "é." has three.
      if (word.size() >= 2 && word.back() == '.') out.emplace_back(word);
      // This break is needed, because npos + 1 wraps to zero and `remove_prefix(0)` would loop
      // forever on the last word.
      if (blank == std::string_view::npos) break;
      rest.remove_prefix(blank + 1);
    }
  }
  // Words come out in the order the list gives them.
  return out;
}

}  // namespace parlune::detail
