#include "BlockPageTexts.h"

namespace CorvaneWebProtection {
namespace Detail {

namespace {

// One XHTML fragment per language, in the order of the locale index. Every letter outside ASCII is a decimal
// character reference, so the page is 7-bit whatever the address; "%1%" marks where the address goes and is the
// only "%" of each text.
const char* const Bodies[] = {
    // English
    "<div>\t\t\t\t\t<h2>Sorry, but <span class=\"blue\">%1%</span> is blocked on this network.</h2>\t"
    "\t\t\t\t<p class=\"explain\">Corvane has deemed this page as \"Dangerous\" and has blocked your "
    "access to it.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>What you can do:</strong>"
    "\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> To access this page please turn off the Corvane Web Protectio"
    "n feature.</li>\t\t\t\t\t\t\t<li> After you turned off the Web Protection feature from Corvane, "
    "click <a href=\"#\" onclick=\"location.reload(true); return false;\">Refresh</a> to view the pag"
    "e.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // German
    "<div>\t\t\t\t\t<h2>Entschuldigung, aber <span class=\"blue\">%1%</span> ist in diesem Netzwerk g"
    "esperrt.</h2>\t\t\t\t\t<p class=\"explain\">Corvane hat diese Seite als \"Gef&#228;hrlich\" eing"
    "estuft und den Zugriff darauf gesperrt.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong"
    ">Was Sie tun k&#246;nnen:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Um diese Seite zu &#246;ffn"
    "en, schalten Sie bitte den Webschutz von Corvane aus.</li>\t\t\t\t\t\t\t<li> Nachdem Sie den Web"
    "schutz von Corvane ausgeschaltet haben, klicken Sie auf <a href=\"#\" onclick=\"location.reload("
    "true); return false;\">Aktualisieren</a>, um die Seite anzuzeigen.</li>\t\t\t\t\t\t</ol>\t\t\t\t"
    "\t</div>\t\t\t\t\t</div>",
    // French
    "<div>\t\t\t\t\t<h2>D&#233;sol&#233;, mais <span class=\"blue\">%1%</span> est bloqu&#233; sur ce"
    " r&#233;seau.</h2>\t\t\t\t\t<p class=\"explain\">Corvane a jug&#233; cette page \"Dangereuse\" e"
    "t en a bloqu&#233; l&#8217;acc&#232;s.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>"
    "Ce que vous pouvez faire :</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Pour acc&#233;der &#224; c"
    "ette page, d&#233;sactivez la protection Web de Corvane.</li>\t\t\t\t\t\t\t<li> Apr&#232;s avoir"
    " d&#233;sactiv&#233; la protection Web de Corvane, cliquez sur <a href=\"#\" onclick=\"location."
    "reload(true); return false;\">Actualiser</a> pour afficher la page.</li>\t\t\t\t\t\t</ol>\t\t\t\t"
    "\t</div>\t\t\t\t\t</div>",
    // Spanish
    "<div>\t\t\t\t\t<h2>Lo sentimos, pero <span class=\"blue\">%1%</span> est&#225; bloqueado en esta"
    " red.</h2>\t\t\t\t\t<p class=\"explain\">Corvane ha considerado esta p&#225;gina \"Peligrosa\" y"
    " ha bloqueado su acceso a ella.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>Qu&#233"
    "; puede hacer:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Para acceder a esta p&#225;gina, desac"
    "tive la funci&#243;n de protecci&#243;n web de Corvane.</li>\t\t\t\t\t\t\t<li> Despu&#233;s de d"
    "esactivar la protecci&#243;n web de Corvane, haga clic en <a href=\"#\" onclick=\"location.reloa"
    "d(true); return false;\">Actualizar</a> para ver la p&#225;gina.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t"
    "</div>\t\t\t\t\t</div>",
    // Italian
    "<div>\t\t\t\t\t<h2>Spiacenti, ma <span class=\"blue\">%1%</span> &#232; bloccato su questa rete."
    "</h2>\t\t\t\t\t<p class=\"explain\">Corvane ha giudicato questa pagina \"Pericolosa\" e ne ha bl"
    "occato l&#8217;accesso.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>Cosa puoi fare:"
    "</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Per accedere a questa pagina disattiva la funzione P"
    "rotezione Web di Corvane.</li>\t\t\t\t\t\t\t<li> Dopo aver disattivato la Protezione Web di Corv"
    "ane, fai clic su <a href=\"#\" onclick=\"location.reload(true); return false;\">Aggiorna</a> per"
    " visualizzare la pagina.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Chinese
    "<div>\t\t\t\t\t<h2>&#25265;&#27465;&#65292;<span class=\"blue\">%1%</span> &#22312;&#27492;&#325"
    "93;&#32476;&#19978;&#24050;&#34987;&#38459;&#27490;&#12290;</h2>\t\t\t\t\t<p class=\"explain\">C"
    "orvane &#24050;&#23558;&#27492;&#39029;&#38754;&#21028;&#23450;&#20026;&#8220;&#21361;&#38505;&#"
    "8221;&#65292;&#24182;&#38459;&#27490;&#20102;&#24744;&#30340;&#35775;&#38382;&#12290;</p>\t\t\t\t"
    "\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>&#24744;&#21487;&#20197;&#36825;&#26679;&#20570;&#"
    "65306;</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> &#35201;&#35775;&#38382;&#27492;&#39029;&#3875"
    "4;&#65292;&#35831;&#20851;&#38381; Corvane &#30340;&#32593;&#39029;&#20445;&#25252;&#21151;&#330"
    "21;&#12290;</li>\t\t\t\t\t\t\t<li> &#20851;&#38381; Corvane &#30340;&#32593;&#39029;&#20445;&#25"
    "252;&#21151;&#33021;&#21518;&#65292;&#35831;&#28857;&#20987;<a href=\"#\" onclick=\"location.rel"
    "oad(true); return false;\">&#21047;&#26032;</a>&#20197;&#26597;&#30475;&#27492;&#39029;&#38754;&"
    "#12290;</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Georgian
    "<div>\t\t\t\t\t<h2>&#4305;&#4317;&#4307;&#4312;&#4328;&#4312;, &#4315;&#4304;&#4306;&#4320;&#430"
    "4;&#4315; <span class=\"blue\">%1%</span> &#4307;&#4304;&#4305;&#4314;&#4317;&#4313;&#4312;&#431"
    "4;&#4312;&#4304; &#4304;&#4315; &#4325;&#4321;&#4308;&#4314;&#4328;&#4312;.</h2>\t\t\t\t\t<p cla"
    "ss=\"explain\">Corvane-&#4315;&#4304; &#4308;&#4321; &#4306;&#4309;&#4308;&#4320;&#4307;&#4312; "
    "&#8222;&#4321;&#4304;&#4328;&#4312;&#4328;&#4304;&#4307;&#8220; &#4315;&#4312;&#4312;&#4329;&#43"
    "16;&#4312;&#4304; &#4307;&#4304; &#4315;&#4304;&#4321;&#4310;&#4308; &#4332;&#4309;&#4307;&#4317"
    ";&#4315;&#4304; &#4307;&#4304;&#4305;&#4314;&#4317;&#4313;&#4304;.</p>\t\t\t\t\t<div class=\"wha"
    "ttodo\">\t\t\t\t\t\t<strong>&#4320;&#4312;&#4321;&#4312; &#4306;&#4304;&#4313;&#4308;&#4311;&#43"
    "08;&#4305;&#4304; &#4328;&#4308;&#4306;&#4312;&#4331;&#4314;&#4312;&#4304;&#4311;:</strong>\t\t\t"
    "\t\t\t<ol>\t\t\t\t\t\t\t<li> &#4304;&#4315; &#4306;&#4309;&#4308;&#4320;&#4307;&#4312;&#4321; &#"
    "4321;&#4304;&#4316;&#4304;&#4334;&#4304;&#4309;&#4304;&#4307; &#4306;&#4304;&#4315;&#4317;&#4320"
    ";&#4311;&#4308;&#4311; Corvane-&#4312;&#4321; &#4309;&#4308;&#4305;-&#4307;&#4304;&#4330;&#4309;"
    "&#4304;.</li>\t\t\t\t\t\t\t<li> Corvane-&#4312;&#4321; &#4309;&#4308;&#4305;-&#4307;&#4304;&#433"
    "0;&#4309;&#4312;&#4321; &#4306;&#4304;&#4315;&#4317;&#4320;&#4311;&#4309;&#4312;&#4321; &#4328;&"
    "#4308;&#4315;&#4307;&#4308;&#4306; &#4307;&#4304;&#4304;&#4333;&#4312;&#4320;&#4308;&#4311; <a h"
    "ref=\"#\" onclick=\"location.reload(true); return false;\">&#4306;&#4304;&#4316;&#4304;&#4334;&#"
    "4314;&#4308;&#4305;&#4304;&#4321;</a>, &#4320;&#4317;&#4315; &#4316;&#4304;&#4334;&#4317;&#4311;"
    " &#4306;&#4309;&#4308;&#4320;&#4307;&#4312;.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</di"
    "v>",
    // Russian
    "<div>\t\t\t\t\t<h2>&#1050; &#1089;&#1086;&#1078;&#1072;&#1083;&#1077;&#1085;&#1080;&#1102;, <spa"
    "n class=\"blue\">%1%</span> &#1079;&#1072;&#1073;&#1083;&#1086;&#1082;&#1080;&#1088;&#1086;&#107"
    "4;&#1072;&#1085; &#1074; &#1101;&#1090;&#1086;&#1081; &#1089;&#1077;&#1090;&#1080;.</h2>\t\t\t\t"
    "\t<p class=\"explain\">Corvane &#1087;&#1088;&#1080;&#1079;&#1085;&#1072;&#1083; &#1101;&#1090;&"
    "#1091; &#1089;&#1090;&#1088;&#1072;&#1085;&#1080;&#1094;&#1091; &#171;&#1054;&#1087;&#1072;&#108"
    "9;&#1085;&#1086;&#1081;&#187; &#1080; &#1079;&#1072;&#1073;&#1083;&#1086;&#1082;&#1080;&#1088;&#"
    "1086;&#1074;&#1072;&#1083; &#1076;&#1086;&#1089;&#1090;&#1091;&#1087; &#1082; &#1085;&#1077;&#10"
    "81;.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>&#1063;&#1090;&#1086; &#1084;&#108"
    "6;&#1078;&#1085;&#1086; &#1089;&#1076;&#1077;&#1083;&#1072;&#1090;&#1100;:</strong>\t\t\t\t\t\t<"
    "ol>\t\t\t\t\t\t\t<li> &#1063;&#1090;&#1086;&#1073;&#1099; &#1086;&#1090;&#1082;&#1088;&#1099;&#1"
    "090;&#1100; &#1101;&#1090;&#1091; &#1089;&#1090;&#1088;&#1072;&#1085;&#1080;&#1094;&#1091;, &#10"
    "86;&#1090;&#1082;&#1083;&#1102;&#1095;&#1080;&#1090;&#1077; &#1074;&#1077;&#1073;-&#1079;&#1072;"
    "&#1097;&#1080;&#1090;&#1091; Corvane.</li>\t\t\t\t\t\t\t<li> &#1055;&#1086;&#1089;&#1083;&#1077;"
    " &#1086;&#1090;&#1082;&#1083;&#1102;&#1095;&#1077;&#1085;&#1080;&#1103; &#1074;&#1077;&#1073;-&#"
    "1079;&#1072;&#1097;&#1080;&#1090;&#1099; Corvane &#1085;&#1072;&#1078;&#1084;&#1080;&#1090;&#107"
    "7; <a href=\"#\" onclick=\"location.reload(true); return false;\">&#1054;&#1073;&#1085;&#1086;&#"
    "1074;&#1080;&#1090;&#1100;</a>, &#1095;&#1090;&#1086;&#1073;&#1099; &#1087;&#1088;&#1086;&#1089;"
    "&#1084;&#1086;&#1090;&#1088;&#1077;&#1090;&#1100; &#1089;&#1090;&#1088;&#1072;&#1085;&#1080;&#10"
    "94;&#1091;.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Polish
    "<div>\t\t\t\t\t<h2>Niestety, <span class=\"blue\">%1%</span> jest zablokowana w tej sieci.</h2>\t"
    "\t\t\t\t<p class=\"explain\">Corvane uzna&#322; t&#281; stron&#281; za &#8222;Niebezpieczn&#261;"
    "&#8221; i zablokowa&#322; do niej dost&#281;p.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t"
    "<strong>Co mo&#380;esz zrobi&#263;:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Aby otworzy&#263;"
    " t&#281; stron&#281;, wy&#322;&#261;cz ochron&#281; sieci Web programu Corvane.</li>\t\t\t\t\t\t"
    "\t<li> Po wy&#322;&#261;czeniu ochrony sieci Web programu Corvane kliknij <a href=\"#\" onclick="
    "\"location.reload(true); return false;\">Od&#347;wie&#380;</a>, aby wy&#347;wietli&#263; stron&#"
    "281;.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Portuguese
    "<div>\t\t\t\t\t<h2>Lamentamos, mas <span class=\"blue\">%1%</span> est&#225; bloqueado nesta red"
    "e.</h2>\t\t\t\t\t<p class=\"explain\">O Corvane considerou esta p&#225;gina \"Perigosa\" e bloqu"
    "eou o seu acesso a ela.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>O que pode faze"
    "r:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Para aceder a esta p&#225;gina, desative a funcion"
    "alidade Prote&#231;&#227;o Web do Corvane.</li>\t\t\t\t\t\t\t<li> Depois de desativar a Prote&#2"
    "31;&#227;o Web do Corvane, clique em <a href=\"#\" onclick=\"location.reload(true); return false"
    ";\">Atualizar</a> para ver a p&#225;gina.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Ukrainian
    "<div>\t\t\t\t\t<h2>&#1053;&#1072; &#1078;&#1072;&#1083;&#1100;, <span class=\"blue\">%1%</span> "
    "&#1079;&#1072;&#1073;&#1083;&#1086;&#1082;&#1086;&#1074;&#1072;&#1085;&#1086; &#1074; &#1094;&#1"
    "110;&#1081; &#1084;&#1077;&#1088;&#1077;&#1078;&#1110;.</h2>\t\t\t\t\t<p class=\"explain\">Corva"
    "ne &#1074;&#1080;&#1079;&#1085;&#1072;&#1074; &#1094;&#1102; &#1089;&#1090;&#1086;&#1088;&#1110;"
    "&#1085;&#1082;&#1091; &#171;&#1053;&#1077;&#1073;&#1077;&#1079;&#1087;&#1077;&#1095;&#1085;&#108"
    "6;&#1102;&#187; &#1110; &#1079;&#1072;&#1073;&#1083;&#1086;&#1082;&#1091;&#1074;&#1072;&#1074; &"
    "#1076;&#1086;&#1089;&#1090;&#1091;&#1087; &#1076;&#1086; &#1085;&#1077;&#1111;.</p>\t\t\t\t\t<di"
    "v class=\"whattodo\">\t\t\t\t\t\t<strong>&#1065;&#1086; &#1084;&#1086;&#1078;&#1085;&#1072; &#10"
    "79;&#1088;&#1086;&#1073;&#1080;&#1090;&#1080;:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> &#1065"
    ";&#1086;&#1073; &#1074;&#1110;&#1076;&#1082;&#1088;&#1080;&#1090;&#1080; &#1094;&#1102; &#1089;&"
    "#1090;&#1086;&#1088;&#1110;&#1085;&#1082;&#1091;, &#1074;&#1080;&#1084;&#1082;&#1085;&#1110;&#10"
    "90;&#1100; &#1074;&#1077;&#1073;-&#1079;&#1072;&#1093;&#1080;&#1089;&#1090; Corvane.</li>\t\t\t\t"
    "\t\t\t<li> &#1055;&#1110;&#1089;&#1083;&#1103; &#1074;&#1080;&#1084;&#1082;&#1085;&#1077;&#1085;"
    "&#1085;&#1103; &#1074;&#1077;&#1073;-&#1079;&#1072;&#1093;&#1080;&#1089;&#1090;&#1091; Corvane &"
    "#1085;&#1072;&#1090;&#1080;&#1089;&#1085;&#1110;&#1090;&#1100; <a href=\"#\" onclick=\"location."
    "reload(true); return false;\">&#1054;&#1085;&#1086;&#1074;&#1080;&#1090;&#1080;</a>, &#1097;&#10"
    "86;&#1073; &#1087;&#1077;&#1088;&#1077;&#1075;&#1083;&#1103;&#1085;&#1091;&#1090;&#1080; &#1089;"
    "&#1090;&#1086;&#1088;&#1110;&#1085;&#1082;&#1091;.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t"
    "\t</div>",
    // Hungarian
    "<div>\t\t\t\t\t<h2>Sajn&#225;ljuk, de a(z) <span class=\"blue\">%1%</span> ezen a h&#225;l&#243;"
    "zaton le van tiltva.</h2>\t\t\t\t\t<p class=\"explain\">A Corvane ezt az oldalt &#8222;Vesz&#233"
    ";lyesnek&#8221; &#237;t&#233;lte, &#233;s letiltotta a hozz&#225;f&#233;r&#233;st.</p>\t\t\t\t\t"
    "<div class=\"whattodo\">\t\t\t\t\t\t<strong>Mit tehet:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li"
    "> Az oldal megnyit&#225;s&#225;hoz kapcsolja ki a Corvane webv&#233;delm&#233;t.</li>\t\t\t\t\t\t"
    "\t<li> Miut&#225;n kikapcsolta a Corvane webv&#233;delm&#233;t, kattintson a <a href=\"#\" oncli"
    "ck=\"location.reload(true); return false;\">Friss&#237;t&#233;s</a> gombra az oldal megtekint&#2"
    "33;s&#233;hez.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Dutch
    "<div>\t\t\t\t\t<h2>Sorry, maar <span class=\"blue\">%1%</span> is geblokkeerd op dit netwerk.</h"
    "2>\t\t\t\t\t<p class=\"explain\">Corvane heeft deze pagina als \"Gevaarlijk\" beoordeeld en uw t"
    "oegang geblokkeerd.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>Wat u kunt doen:</s"
    "trong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Schakel de webbescherming van Corvane uit om deze pagin"
    "a te openen.</li>\t\t\t\t\t\t\t<li> Klik nadat u de webbescherming van Corvane hebt uitgeschakel"
    "d op <a href=\"#\" onclick=\"location.reload(true); return false;\">Vernieuwen</a> om de pagina "
    "te bekijken.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Japanese
    "<div>\t\t\t\t\t<h2>&#30003;&#12375;&#35379;&#12354;&#12426;&#12414;&#12379;&#12435;&#12364;&#122"
    "89;<span class=\"blue\">%1%</span> &#12399;&#12371;&#12398;&#12493;&#12483;&#12488;&#12527;&#125"
    "40;&#12463;&#12391;&#12502;&#12525;&#12483;&#12463;&#12373;&#12428;&#12390;&#12356;&#12414;&#123"
    "77;&#12290;</h2>\t\t\t\t\t<p class=\"explain\">Corvane &#12399;&#12371;&#12398;&#12506;&#12540;&"
    "#12472;&#12434;&#12300;&#21361;&#38522;&#12301;&#12392;&#21028;&#26029;&#12375;&#12289;&#12450;&"
    "#12463;&#12475;&#12473;&#12434;&#12502;&#12525;&#12483;&#12463;&#12375;&#12414;&#12375;&#12383;&"
    "#12290;</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>&#12391;&#12365;&#12427;&#12371"
    ";&#12392;&#65306;</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> &#12371;&#12398;&#12506;&#12540;&#1"
    "2472;&#12395;&#12450;&#12463;&#12475;&#12473;&#12377;&#12427;&#12395;&#12399;&#12289;Corvane &#1"
    "2398; Web &#20445;&#35703;&#27231;&#33021;&#12434;&#12458;&#12501;&#12395;&#12375;&#12390;&#1236"
    "7;&#12384;&#12373;&#12356;&#12290;</li>\t\t\t\t\t\t\t<li> Corvane &#12398; Web &#20445;&#35703;&"
    "#27231;&#33021;&#12434;&#12458;&#12501;&#12395;&#12375;&#12383;&#24460;&#12289;<a href=\"#\" onc"
    "lick=\"location.reload(true); return false;\">&#26356;&#26032;</a>&#12434;&#12463;&#12522;&#1248"
    "3;&#12463;&#12375;&#12390;&#12506;&#12540;&#12472;&#12434;&#34920;&#31034;&#12375;&#12390;&#1236"
    "7;&#12384;&#12373;&#12356;&#12290;</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Armenian
    "<div>\t\t\t\t\t<h2>&#1361;&#1377;&#1406;&#1400;&#1412;, <span class=\"blue\">%1%</span> &#1377;&"
    "#1408;&#1379;&#1381;&#1388;&#1377;&#1411;&#1377;&#1391;&#1406;&#1377;&#1390; &#1383; &#1377;&#13"
    "97;&#1405; &#1409;&#1377;&#1398;&#1409;&#1400;&#1410;&#1396;&#1417;</h2>\t\t\t\t\t<p class=\"exp"
    "lain\">Corvane-&#1384; &#1377;&#1397;&#1405; &#1383;&#1403;&#1384; &#1392;&#1377;&#1396;&#1377;&"
    "#1408;&#1381;&#1388; &#1383; &#171;&#1358;&#1407;&#1377;&#1398;&#1379;&#1377;&#1406;&#1400;&#140"
    "8;&#187; &#1415; &#1377;&#1408;&#1379;&#1381;&#1388;&#1377;&#1411;&#1377;&#1391;&#1381;&#1388; &"
    "#1383; &#1396;&#1400;&#1410;&#1407;&#1412;&#1384;&#1417;</p>\t\t\t\t\t<div class=\"whattodo\">\t"
    "\t\t\t\t\t<strong>&#1339;&#1398;&#1401; &#1391;&#1377;&#1408;&#1400;&#1394; &#1381;&#1412; &#137"
    "7;&#1398;&#1381;&#1388;&#1373;</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> &#1329;&#1397;&#1405; "
    "&#1383;&#1403;&#1384; &#1378;&#1377;&#1409;&#1381;&#1388;&#1400;&#1410; &#1392;&#1377;&#1396;&#1"
    "377;&#1408; &#1377;&#1398;&#1403;&#1377;&#1407;&#1381;&#1412; Corvane-&#1387; &#1406;&#1381;&#13"
    "78; &#1402;&#1377;&#1399;&#1407;&#1402;&#1377;&#1398;&#1400;&#1410;&#1385;&#1397;&#1400;&#1410;&"
    "#1398;&#1384;&#1417;</li>\t\t\t\t\t\t\t<li> Corvane-&#1387; &#1406;&#1381;&#1378; &#1402;&#1377;"
    "&#1399;&#1407;&#1402;&#1377;&#1398;&#1400;&#1410;&#1385;&#1397;&#1400;&#1410;&#1398;&#1398; &#13"
    "77;&#1398;&#1403;&#1377;&#1407;&#1381;&#1388;&#1400;&#1410;&#1409; &#1392;&#1381;&#1407;&#1400; "
    "&#1405;&#1381;&#1394;&#1396;&#1381;&#1412; <a href=\"#\" onclick=\"location.reload(true); return"
    " false;\">&#1337;&#1377;&#1408;&#1396;&#1377;&#1409;&#1398;&#1381;&#1388;</a>&#1373; &#1383;&#14"
    "03;&#1384; &#1380;&#1387;&#1407;&#1381;&#1388;&#1400;&#1410; &#1392;&#1377;&#1396;&#1377;&#1408;"
    "&#1417;</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Serbian (Latin)
    "<div>\t\t\t\t\t<h2>&#381;ao nam je, ali <span class=\"blue\">%1%</span> je blokirana na ovoj mre"
    "&#382;i.</h2>\t\t\t\t\t<p class=\"explain\">Corvane je ovu stranicu ocenio kao &#8222;Opasnu&#82"
    "21; i blokirao pristup njoj.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>&#352;ta m"
    "o&#382;ete da uradite:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Da biste otvorili ovu stranicu"
    ", isklju&#269;ite Corvane za&#353;titu na vebu.</li>\t\t\t\t\t\t\t<li> Kada isklju&#269;ite Corv"
    "ane za&#353;titu na vebu, kliknite na <a href=\"#\" onclick=\"location.reload(true); return fals"
    "e;\">Osve&#382;i</a> da biste videli stranicu.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</"
    "div>",
    // Serbian (Cyrillic)
    "<div>\t\t\t\t\t<h2>&#1046;&#1072;&#1086; &#1085;&#1072;&#1084; &#1112;&#1077;, &#1072;&#1083;&#1"
    "080; <span class=\"blue\">%1%</span> &#1112;&#1077; &#1073;&#1083;&#1086;&#1082;&#1080;&#1088;&#"
    "1072;&#1085;&#1072; &#1085;&#1072; &#1086;&#1074;&#1086;&#1112; &#1084;&#1088;&#1077;&#1078;&#10"
    "80;.</h2>\t\t\t\t\t<p class=\"explain\">Corvane &#1112;&#1077; &#1086;&#1074;&#1091; &#1089;&#10"
    "90;&#1088;&#1072;&#1085;&#1080;&#1094;&#1091; &#1086;&#1094;&#1077;&#1085;&#1080;&#1086; &#1082;"
    "&#1072;&#1086; &#8222;&#1054;&#1087;&#1072;&#1089;&#1085;&#1091;&#8221; &#1080; &#1073;&#1083;&#"
    "1086;&#1082;&#1080;&#1088;&#1072;&#1086; &#1087;&#1088;&#1080;&#1089;&#1090;&#1091;&#1087; &#111"
    "4;&#1086;&#1112;.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>&#1064;&#1090;&#1072;"
    " &#1084;&#1086;&#1078;&#1077;&#1090;&#1077; &#1076;&#1072; &#1091;&#1088;&#1072;&#1076;&#1080;&#"
    "1090;&#1077;:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> &#1044;&#1072; &#1073;&#1080;&#1089;&#1"
    "090;&#1077; &#1086;&#1090;&#1074;&#1086;&#1088;&#1080;&#1083;&#1080; &#1086;&#1074;&#1091; &#108"
    "9;&#1090;&#1088;&#1072;&#1085;&#1080;&#1094;&#1091;, &#1080;&#1089;&#1082;&#1113;&#1091;&#1095;&"
    "#1080;&#1090;&#1077; Corvane &#1079;&#1072;&#1096;&#1090;&#1080;&#1090;&#1091; &#1085;&#1072; &#"
    "1074;&#1077;&#1073;&#1091;.</li>\t\t\t\t\t\t\t<li> &#1050;&#1072;&#1076;&#1072; &#1080;&#1089;&#"
    "1082;&#1113;&#1091;&#1095;&#1080;&#1090;&#1077; Corvane &#1079;&#1072;&#1096;&#1090;&#1080;&#109"
    "0;&#1091; &#1085;&#1072; &#1074;&#1077;&#1073;&#1091;, &#1082;&#1083;&#1080;&#1082;&#1085;&#1080"
    ";&#1090;&#1077; &#1085;&#1072; <a href=\"#\" onclick=\"location.reload(true); return false;\">&#"
    "1054;&#1089;&#1074;&#1077;&#1078;&#1080;</a> &#1076;&#1072; &#1073;&#1080;&#1089;&#1090;&#1077; "
    "&#1074;&#1080;&#1076;&#1077;&#1083;&#1080; &#1089;&#1090;&#1088;&#1072;&#1085;&#1080;&#1094;&#10"
    "91;.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Croatian
    "<div>\t\t\t\t\t<h2>Na&#382;alost, <span class=\"blue\">%1%</span> je blokirana na ovoj mre&#382;"
    "i.</h2>\t\t\t\t\t<p class=\"explain\">Corvane je ovu stranicu ocijenio &#8222;Opasnom&#8221; i b"
    "lokirao vam pristup.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>&#352;to mo&#382;e"
    "te u&#269;initi:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Za pristup ovoj stranici isklju&#269"
    ";ite Corvane za&#353;titu weba.</li>\t\t\t\t\t\t\t<li> Nakon &#353;to isklju&#269;ite Corvane za"
    "&#353;titu weba, kliknite <a href=\"#\" onclick=\"location.reload(true); return false;\">Osvje&#"
    "382;i</a> za prikaz stranice.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Indonesian
    "<div>\t\t\t\t\t<h2>Maaf, <span class=\"blue\">%1%</span> diblokir di jaringan ini.</h2>\t\t\t\t\t"
    "<p class=\"explain\">Corvane menilai halaman ini \"Berbahaya\" dan telah memblokir akses Anda ke"
    " halaman tersebut.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>Yang dapat Anda laku"
    "kan:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Untuk membuka halaman ini, matikan fitur Perlind"
    "ungan Web Corvane.</li>\t\t\t\t\t\t\t<li> Setelah mematikan fitur Perlindungan Web Corvane, klik"
    " <a href=\"#\" onclick=\"location.reload(true); return false;\">Muat Ulang</a> untuk melihat hal"
    "aman.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Belarusian
    "<div>\t\t\t\t\t<h2>&#1053;&#1072; &#1078;&#1072;&#1083;&#1100;, <span class=\"blue\">%1%</span> "
    "&#1079;&#1072;&#1073;&#1083;&#1072;&#1082;&#1072;&#1074;&#1072;&#1085;&#1099; &#1118; &#1075;&#1"
    "101;&#1090;&#1072;&#1081; &#1089;&#1077;&#1090;&#1094;&#1099;.</h2>\t\t\t\t\t<p class=\"explain\""
    ">Corvane &#1087;&#1088;&#1099;&#1079;&#1085;&#1072;&#1118; &#1075;&#1101;&#1090;&#1091; &#1089;&"
    "#1090;&#1072;&#1088;&#1086;&#1085;&#1082;&#1091; &#171;&#1053;&#1077;&#1073;&#1103;&#1089;&#1087"
    ";&#1077;&#1095;&#1085;&#1072;&#1081;&#187; &#1110; &#1079;&#1072;&#1073;&#1083;&#1072;&#1082;&#1"
    "072;&#1074;&#1072;&#1118; &#1076;&#1086;&#1089;&#1090;&#1091;&#1087; &#1076;&#1072; &#1103;&#107"
    "7;.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>&#1064;&#1090;&#1086; &#1084;&#1086"
    ";&#1078;&#1085;&#1072; &#1079;&#1088;&#1072;&#1073;&#1110;&#1094;&#1100;:</strong>\t\t\t\t\t\t<o"
    "l>\t\t\t\t\t\t\t<li> &#1050;&#1072;&#1073; &#1072;&#1076;&#1082;&#1088;&#1099;&#1094;&#1100; &#1"
    "075;&#1101;&#1090;&#1091; &#1089;&#1090;&#1072;&#1088;&#1086;&#1085;&#1082;&#1091;, &#1072;&#107"
    "6;&#1082;&#1083;&#1102;&#1095;&#1099;&#1094;&#1077; &#1074;&#1101;&#1073;-&#1072;&#1073;&#1072;&"
    "#1088;&#1086;&#1085;&#1091; Corvane.</li>\t\t\t\t\t\t\t<li> &#1055;&#1072;&#1089;&#1083;&#1103; "
    "&#1072;&#1076;&#1082;&#1083;&#1102;&#1095;&#1101;&#1085;&#1085;&#1103; &#1074;&#1101;&#1073;-&#1"
    "072;&#1073;&#1072;&#1088;&#1086;&#1085;&#1099; Corvane &#1085;&#1072;&#1094;&#1110;&#1089;&#1085"
    ";&#1110;&#1094;&#1077; <a href=\"#\" onclick=\"location.reload(true); return false;\">&#1040;&#1"
    "073;&#1085;&#1072;&#1074;&#1110;&#1094;&#1100;</a>, &#1082;&#1072;&#1073; &#1087;&#1088;&#1072;&"
    "#1075;&#1083;&#1103;&#1076;&#1079;&#1077;&#1094;&#1100; &#1089;&#1090;&#1072;&#1088;&#1086;&#108"
    "5;&#1082;&#1091;.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Turkish
    "<div>\t\t\t\t\t<h2>&#220;zg&#252;n&#252;z, <span class=\"blue\">%1%</span> bu a&#287;da engellen"
    "di.</h2>\t\t\t\t\t<p class=\"explain\">Corvane bu sayfay&#305; \"Tehlikeli\" olarak de&#287;erle"
    "ndirdi ve eri&#351;iminizi engelledi.</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>N"
    "eler yapabilirsiniz:</strong>\t\t\t\t\t\t<ol>\t\t\t\t\t\t\t<li> Bu sayfaya eri&#351;mek i&#231;i"
    "n Corvane Web Korumas&#305; &#246;zelli&#287;ini kapat&#305;n.</li>\t\t\t\t\t\t\t<li> Corvane We"
    "b Korumas&#305; &#246;zelli&#287;ini kapatt&#305;ktan sonra sayfay&#305; g&#246;r&#252;nt&#252;l"
    "emek i&#231;in <a href=\"#\" onclick=\"location.reload(true); return false;\">Yenile</a> ba&#287"
    ";lant&#305;s&#305;na t&#305;klay&#305;n.</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
    // Thai
    "<div>\t\t\t\t\t<h2>&#3586;&#3629;&#3629;&#3616;&#3633;&#3618; <span class=\"blue\">%1%</span> &#"
    "3606;&#3641;&#3585;&#3610;&#3621;&#3655;&#3629;&#3585;&#3651;&#3609;&#3648;&#3588;&#3619;&#3639;"
    "&#3629;&#3586;&#3656;&#3634;&#3618;&#3609;&#3637;&#3657;</h2>\t\t\t\t\t<p class=\"explain\">Corv"
    "ane &#3652;&#3604;&#3657;&#3611;&#3619;&#3632;&#3648;&#3617;&#3636;&#3609;&#3623;&#3656;&#3634;&"
    "#3627;&#3609;&#3657;&#3634;&#3609;&#3637;&#3657; \"&#3629;&#3633;&#3609;&#3605;&#3619;&#3634;&#3"
    "618;\" &#3649;&#3621;&#3632;&#3652;&#3604;&#3657;&#3610;&#3621;&#3655;&#3629;&#3585;&#3585;&#363"
    "4;&#3619;&#3648;&#3586;&#3657;&#3634;&#3606;&#3638;&#3591;&#3586;&#3629;&#3591;&#3588;&#3640;&#3"
    "603;</p>\t\t\t\t\t<div class=\"whattodo\">\t\t\t\t\t\t<strong>&#3626;&#3636;&#3656;&#3591;&#3607"
    ";&#3637;&#3656;&#3588;&#3640;&#3603;&#3607;&#3635;&#3652;&#3604;&#3657;:</strong>\t\t\t\t\t\t<ol"
    ">\t\t\t\t\t\t\t<li> &#3627;&#3634;&#3585;&#3605;&#3657;&#3629;&#3591;&#3585;&#3634;&#3619;&#3648"
    ";&#3586;&#3657;&#3634;&#3606;&#3638;&#3591;&#3627;&#3609;&#3657;&#3634;&#3609;&#3637;&#3657; &#3"
    "650;&#3611;&#3619;&#3604;&#3611;&#3636;&#3604;&#3588;&#3640;&#3603;&#3626;&#3617;&#3610;&#3633;&"
    "#3605;&#3636;&#3585;&#3634;&#3619;&#3611;&#3657;&#3629;&#3591;&#3585;&#3633;&#3609;&#3648;&#3623"
    ";&#3655;&#3610;&#3586;&#3629;&#3591; Corvane</li>\t\t\t\t\t\t\t<li> &#3627;&#3621;&#3633;&#3591;"
    "&#3592;&#3634;&#3585;&#3611;&#3636;&#3604;&#3588;&#3640;&#3603;&#3626;&#3617;&#3610;&#3633;&#360"
    "5;&#3636;&#3585;&#3634;&#3619;&#3611;&#3657;&#3629;&#3591;&#3585;&#3633;&#3609;&#3648;&#3623;&#3"
    "655;&#3610;&#3586;&#3629;&#3591; Corvane &#3649;&#3621;&#3657;&#3623; &#3651;&#3627;&#3657;&#358"
    "8;&#3621;&#3636;&#3585; <a href=\"#\" onclick=\"location.reload(true); return false;\">&#3619;&#"
    "3637;&#3648;&#3615;&#3619;&#3594;</a> &#3648;&#3614;&#3639;&#3656;&#3629;&#3604;&#3641;&#3627;&#"
    "3609;&#3657;&#3634;&#3609;&#3637;&#3657;</li>\t\t\t\t\t\t</ol>\t\t\t\t\t</div>\t\t\t\t\t</div>",
};

}  // namespace

const char* BlockPageBody(std::int32_t locale) {
    return locale >= 0 && locale < BlockPageLanguages ? Bodies[locale] : Bodies[0];
}

}  // namespace Detail
}  // namespace CorvaneWebProtection
