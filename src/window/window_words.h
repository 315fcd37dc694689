/*
 * Keeps the Spanish interface texts in one macro that takes another macro as its parameter and
 * applies it to each name and text pair, so the list makes nothing until it is expanded. Here it
 * is expanded once, into wide character constants; code that includes the header can pass a macro
 * of its own with the same two parameters and get the entries in the same order. Some entries are
 * only pieces of a sentence, to be joined with a name or figures, and BomPlayText holds a {named}
 * mark to be filled in before it is shown. The whole list is a single logical line held together
 * by backslashes, so notes inside it must be block comments.
 */
#pragma once

// What the settings windows say, word for word: Velmora's own window uses them as kFooText, and the
// Python window gets each from the rulebook by its name ("FooText"). Access keys are not part of
// the words; the widgets add them.
//
// One list, WORD(name, text), makes both: the constants below and the rulebook's table.

#define VELMORA_WINDOW_WORDS(WORD)                                                                                       \
    /* The window's title, and the first word of its boxes' captions, is the game's name (ProductName). */               \
    WORD(SettingsGroupText, L"Ajustes del juego")                                                                        \
    WORD(SaveText, L"Guardar")                                                                                           \
    WORD(PlayText, L"Jugar")                                                                                             \
    WORD(DontSaveText, L"No guardar")                                                                                    \
    WORD(CancelText, L"Cancelar")                                                                                        \
    WORD(AcceptText, L"Aceptar")                                                                                         \
    WORD(YesText, L"Sí")                                                                                                 \
    WORD(NoText, L"No")                                                                                                  \
    /* The values offered, as their lists show them. "Nitidez" is feminine, "sombreadores" masculine. */                 \
    WORD(RcasOffText, L"Desactivada")                                                                                    \
    WORD(RcasOnText, L"Activada")                                                                                        \
    WORD(ShadersOffText, L"Desactivado")                                                                                 \
    WORD(ShadersOnText, L"Activado")                                                                                     \
    /* A value that is not offered: where it comes from and what the game makes of it. */                                \
    WORD(DefaultSourceText, L"por defecto")                                                                              \
    WORD(FileSourceText, L"archivo")                                                                                     \
    WORD(OddFpsText, L"en el archivo; el juego usa")                                                                     \
    WORD(OddValueText, L"valor del archivo")                                                                             \
    WORD(EmptyValueText, L"(vacío)")                                                                                     \
    /* What a list's tip adds to its setting's explanation, and "Jugar"'s tip. */                                        \
    WORD(DefaultIsText, L"Por defecto:")                                                                                 \
    WORD(KeyInFileText, L"En olm.ini:")                                                                                  \
    WORD(PlayTipText, L"Guarda los cambios y empieza la partida (Intro).")                                               \
    WORD(UnsavedText, L"Cambios sin guardar")                                                                            \
    WORD(SavedText, L"Ajustes guardados.")                                                                               \
    WORD(ConvertedText, L"Archivo convertido: el juego ya lo lee entero.")                                               \
    WORD(RunningText, L"El juego está en marcha.")                                                                       \
    WORD(EndedWellText, L"La partida terminó bien.")                                                                     \
    /* Around the game's name: "El juego no llegó a iniciarse. El aviso de <game> te ha dicho por qué." */             \
    WORD(NeverStartedText, L"El juego no llegó a iniciarse. El aviso de")                                                \
    WORD(NeverStartedWhyText, L"te ha dicho por qué.")                                                                   \
    WORD(NoRunLogText,                                                                                                   \
         L"No quedó registro de esta partida: no se pudo escribir en la carpeta del juego. El registro de arriba es "   \
         L"de "                                                                                                          \
         L"una partida anterior.")                                                                                       \
    /* The run log. */                                                                                                   \
    WORD(LastLogNameText, L"Registro de la última partida")                                                              \
    WORD(PreviousLogNameText, L"Registro de la partida anterior")                                                        \
    WORD(NoLogText, L"Todavía no hay registro de ninguna partida.")                                                      \
    WORD(EmptyLogText, L"El juego no escribió nada en el registro.")                                                     \
    WORD(NoPreviousLogText, L"No hay registro de la partida anterior.")                                                  \
    WORD(LogCutText, L"[…] (se muestra solo el final del registro)")                                                     \
    WORD(ShowPreviousText, L"Ver la partida anterior")                                                                   \
    WORD(ShowLastText, L"Ver la última partida")                                                                         \
    WORD(OpenLogText, L"Abrir registro")                                                                                 \
    WORD(OpenFolderText, L"Abrir carpeta")                                                                               \
    /* "Comprobar archivos": every listed file hashed in the background, the window usable meanwhile. */                 \
    WORD(CheckFilesText, L"Comprobar archivos")                                                                          \
    WORD(StopCheckText, L"Detener")                                                                                      \
    WORD(CheckTitleText, L"Comprobación de los archivos del juego")                                                      \
    /* "Comprobando los archivos: 120 de 500 (1,2 GB de 3,4 GB)" */                                                      \
    WORD(CheckingText, L"Comprobando los archivos:")                                                                     \
    WORD(CheckStoppedText, L"Comprobación detenida: no se ha comprobado todo.")                                          \
    /* "Crear informe": one file on the desktop for the game's support. */                                               \
    WORD(CreateReportText, L"Crear informe")                                                                             \
    WORD(ReportTitleText, L"Informe para el soporte del juego")                                                          \
    WORD(ReportSavedText, L"Se ha guardado el informe en tu escritorio:")                                                \
    WORD(SendReportToText, L"Envía este archivo a")                                                                      \
    WORD(ReportAttachText, L"Adjúntalo a tu mensaje: no se ha enviado nada a ningún sitio.")                             \
    WORD(ReportFailedText, L"No se pudo guardar el informe en tu escritorio.")                                           \
    WORD(ReportDumpText, L"Adjunta también el volcado de la última partida, que dice al soporte dónde falló:")         \
    /* A settings file the game cannot read fully. */                                                                    \
    WORD(ConvertText, L"Convertir el archivo")                                                                           \
    WORD(InstallNowText, L"Instalar ahora")                                                                              \
    WORD(Utf16NoticeText,                                                                                                \
         L"El archivo olm.ini está guardado como UTF-16 (Unicode): el juego no puede leerlo y usa los valores por "     \
         L"defecto.")                                                                                                    \
    WORD(BomNoticeText,                                                                                                  \
         L"El archivo olm.ini empieza con una marca BOM de UTF-8: el juego no lee el ajuste de la primera línea.")       \
    WORD(UnreadableFileText, L"El juego no puede leer bien los ajustes")                                                 \
    WORD(Utf16PlayText,                                                                                                  \
         L"El archivo olm.ini está guardado como UTF-16 (Unicode): el juego no puede leerlo y jugará con los valores " \
         L"por defecto, no con los del archivo.")                                                                        \
    /* {named} is the hidden key in «», or the next words. */                                                          \
    WORD(BomPlayText,                                                                                                    \
         L"El archivo olm.ini empieza con una marca BOM de UTF-8: el juego no leerá el ajuste {named} y usará su "     \
         L"valor "                                                                                                       \
         L"por defecto; los demás ajustes sí los leerá.")                                                                \
    WORD(FirstLineSettingText, L"de la primera línea")                                                                   \
    WORD(ConvertAndPlayText, L"Convertir y jugar")                                                                       \
    WORD(PlayWithDefaultsText, L"Jugar con los valores por defecto")                                                     \
    WORD(PlayUnconvertedText, L"Jugar sin convertir")                                                                    \
    /* Questions and failures. */                                                                                        \
    WORD(UnsavedQuestionText, L"¿Guardar los cambios antes de salir?")                                                   \
    WORD(SaveFailedText, L"No se pudieron guardar los ajustes")                                                          \
    WORD(ConvertFailedText, L"No se pudo convertir el archivo")                                                          \
    WORD(UseConvertText, L"Usa el botón «Convertir el archivo».")                                                        \
    WORD(PlayAnywayText, L"¿Jugar con los ajustes que tiene el archivo?")                                                \
    WORD(CannotStartText, L"No se puede iniciar el juego")                                                               \
    WORD(SystemDetailText, L"Detalle del sistema:")

namespace velmora::words {

// Pastes a k before the name and lets the literal set the array's length: WORD(SaveText,
// L"Guardar") becomes inline constexpr wchar_t kSaveText[] = L"Guardar"; which is 8 wchar_t, the 7
// letters and the closing NUL. Texts written as several adjacent literals, such as NoRunLogText,
// are joined into one array. Commas inside a literal do no harm, but one outside would count as a
// further macro argument and stop the build. The semicolon belongs here because the list puts
// nothing between its entries. With inline, each source file that includes the header shares one
// array per text rather than having its own.
#define VELMORA_DECLARE_WORD(name, text) inline constexpr wchar_t k##name[] = text;
// Expanded inside the namespace, so that the constants are reached as words::kSaveText from
// velmora code. The declaring macro must be defined before this line and can go right after it,
// since the expansion is complete by then; VELMORA_WINDOW_WORDS itself stays defined for whoever
// includes the header. Two entries with the same name would declare the same constant twice and
// fail to compile, and so would a use of an entry that was renamed or removed.
// SettingsWindow::Chose compares the current status with the same kUnsavedText that it passes to
// SetStatus, so both uses must keep naming one entry.
VELMORA_WINDOW_WORDS(VELMORA_DECLARE_WORD)
#undef VELMORA_DECLARE_WORD

}  // namespace velmora::words
