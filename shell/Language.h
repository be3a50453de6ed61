// The app's own words in its three languages, and the one place that picks
// among them: by the chosen language (`GameHelper::IDIOMA`) or by the
// system's, with each text's own fallback, plus the paths of spoken clips.
#pragma once
#include <string>

// One text in English, Spanish and Portuguese. A null entry means "the text
// the scene holds stays".
struct Phrase {
  const char* en;
  const char* es;
  const char* pt;
};

namespace Language {

// What a language code outside 1..3 shows: the texts differ on this.
enum class Fallback { English, Portuguese };

const char* pick(int idioma, const Phrase& p, Fallback f = Fallback::English);
// By the chosen language.
const char* pick(const Phrase& p, Fallback f = Fallback::English);

// 1 English, 2 Spanish, 3 Portuguese for a system language code such as
// "es", "PT_br" or "pt-BR" (compared without case); 0 for any other.
int ofSystemCode(const std::string& code);

// "numeros/" + IDIOMA + "/translate_tts." + n, and "formes/" + IDIOMA + "/" + n.
std::string spokenNumber(int n);
std::string spokenWord(int n);

}  // namespace Language

// The app's own strings.
namespace Texts {
inline constexpr Phrase kResult{"GOOD JOB!", "¡BIEN HECHO!", "BEM FEITO!"};
inline constexpr Phrase kContinue{"Continue", "Continuar", "Continuar"};
inline constexpr Phrase kExit{"Exit", "Salir", "Sair"};
// Parents' page buttons: English is the scene's own label.
inline constexpr Phrase kRate{nullptr, "Puntuar", "Avalie"};
inline constexpr Phrase kMoreGames{nullptr, "Más juegos", "Mais jogos"};
inline constexpr Phrase kShare{nullptr, "Compartir", "Compartilhar"};
// The rate dialog follows the system language; other languages keep the scene's text.
inline constexpr Phrase kRateQuestion{nullptr, "Su opinión es importante, ¿le gustaría calificar esta aplicación?",
                                      "A sua opinião é importante, que gostaria de votar neste aplicativo?"};
inline constexpr Phrase kRateYes{nullptr, "Si", "Sim"};
inline constexpr Phrase kRateNo{nullptr, "No", "Não"};
inline constexpr Phrase kLinkCopied{"Link copied! Paste it to share.", "¡Enlace copiado! Pégalo para compartirlo.",
                                    "Link copiado! Cole para compartilhar."};
inline constexpr Phrase kPictureSaved{"Picture saved!", "¡Dibujo guardado!", "Desenho salvo!"};
inline constexpr Phrase kPictureNotSaved{"Oh! The picture could not be saved. Try again.",
                                         "¡Vaya! No se pudo guardar el dibujo. Inténtalo otra vez.",
                                         "Ops! Não deu para salvar o desenho. Tente de novo."};
// The parents' page.
inline constexpr Phrase kQuit{"Quit", "Salir", "Sair"};
inline constexpr Phrase kAdverts{"Adverts", "Anuncios", "Anúncios"};
inline constexpr Phrase kSound{"Sound", "Sonido", "Som"};
inline constexpr Phrase kEffectsVolume{"Effects", "Efectos", "Efeitos"};
inline constexpr Phrase kVoicesVolume{"Voices", "Voces", "Vozes"};
// One-switch scanning, and its value when it is off.
inline constexpr Phrase kScanning{"Scanning", "Barrido", "Varredura"};
inline constexpr Phrase kOff{"Off", "No", "Não"};
inline constexpr Phrase kPrivacyTitle{"Privacy", "Privacidad", "Privacidade"};
inline constexpr Phrase kPrivacy{"No accounts, no tracking, no internet: nothing your child does is sent anywhere.",
                                 "Sin cuentas, sin rastreo, sin internet: nada de lo que hace su hijo se envía.",
                                 "Sem contas, sem rastreamento, sem internet: nada do que a criança faz é enviado."};
inline constexpr Phrase kPaintings{
    "Saved paintings go to:", "Los dibujos guardados van a:", "As pinturas salvas vão para:"};
inline constexpr Phrase kDownloads{"your downloads", "tus descargas", "seus downloads"};
inline constexpr Phrase kCredits{"Credits", "Créditos", "Créditos"};
inline constexpr Phrase kConsentQuestion{
    "Do you agree that this app may show adverts between games? Only your answer is kept.",
    "¿Acepta que esta aplicación muestre anuncios entre juegos? Solo se guarda su respuesta.",
    "Você aceita que este aplicativo mostre anúncios entre os jogos? Só a sua resposta é guardada."};

inline constexpr Phrase kPlayTime{"Play time", "Tiempo de juego", "Tempo de jogo"};
inline constexpr Phrase kNoLimit{"No limit", "Sin límite", "Sem limite"};
inline constexpr Phrase kDifficulty{"Difficulty", "Dificultad", "Dificuldade"};
inline constexpr Phrase kLanguage{"Language", "Idioma", "Idioma"};
inline constexpr Phrase kRest{"Time to rest", "Hora de descansar", "Hora de descansar"};

// The grown-ups' gate: %1 and %2 are two numbers written as words.
inline constexpr Phrase kGateQuestion{"Grown-ups only: touch %1, then %2.",
                                      "Solo para adultos: toca el %1 y luego el %2.",
                                      "Só para adultos: toque no %1 e depois no %2."};
// After three wrong answers, while the gate stays shut for a while.
inline constexpr Phrase kGateWait{"Grown-ups only: wait a little, then try again.",
                                  "Solo para adultos: espera un poco y vuelve a intentarlo.",
                                  "Só para adultos: espere um pouco e tente de novo."};

// A text by the name a scene gives it ("quit"); null for an unknown name.
const Phrase* byName(const std::string& name);
}  // namespace Texts
