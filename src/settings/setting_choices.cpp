/*
 * Holds the constant table of settings and gives every caller the same reference to it. Nothing is
 * computed or changed at run time: callers walk the rows in table order and read only the first
 * offeredCount values of each, since shorter rows leave null pointers behind them. The count
 * beside each list is written by hand and must match it.
 */
#include "settings/setting_choices.h"

namespace velmora {
namespace {

// The five settings both windows offer (the Python window gets them from the rulebook), and the
// defaults to the engine's environment plan.
constexpr std::array kSettingChoices{
    SettingChoice{L"fps_limit",
                  L"Límite de fotogramas por segundo",
                  L"60",
                  {L"30", L"60"},
                  2,
                  L"Cuántas imágenes por segundo dibuja el juego como máximo: 30 gasta menos batería y calienta "
                  L"menos el equipo, 60 se ve más fluido."},
    SettingChoice{L"anisotropy",
                  L"Filtrado anisotrópico",
                  L"8",
                  {L"1", L"2", L"4", L"8", L"16"},
                  5,
                  L"Lo nítidas que se ven las texturas del suelo y las paredes a lo lejos: más alto se ve mejor y "
                  L"pide algo más a la tarjeta gráfica."},
    SettingChoice{L"rcas",
                  L"Nitidez (RCAS)",
                  L"1",
                  {L"0", L"1"},
                  2,
                  L"Afila un poco la imagen; desactívala si ves bordes demasiado marcados."},
    SettingChoice{L"frames_queued",
                  L"Fotogramas en cola",
                  L"1",
                  {L"1", L"2", L"3"},
                  3,
                  L"Cuántas imágenes prepara el juego por adelantado: 1 responde antes a tus mandos, 2 o 3 pueden "
                  L"suavizar tirones en equipos lentos."},
    SettingChoice{L"async_shaders",
                  L"Sombreadores asíncronos",
                  L"1",
                  {L"0", L"1"},
                  2,
                  L"Prepara los efectos gráficos en segundo plano para evitar parones al verlos por primera vez."},
};

}  // namespace

const std::array<SettingChoice, 5>& SettingChoices() noexcept {
    // The table lives as long as the program, so pointers to its rows may be kept. Its size is
    // deduced from the rows, while the return type says five: adding a row means changing that
    // type here and in the header, or this line does not compile.
    return kSettingChoices;
}

}  // namespace velmora
