"""Run inside gdb (gdb -p <pid> -batch -x read_scene_state.py) on the stopped program: prints
one line "SCENE_STATE <json>" with the frame counter, the tide and the flag's grid."""

import json

import gdb  # noqa: provided by gdb


def main():
    window = gdb.parse_and_eval("(CMainWin*)theApp.m_pMainWnd")
    scene = window.dereference()["m_scene"]
    ocean = scene["m_ocean"]
    grid = scene["m_raft"]["m_flag"]["m_grid"]
    points = [[[float(grid[i][j][axis]) for axis in ("x", "y", "z")] for j in range(23)] for i in range(23)]
    state = {
        "frame_count": int(gdb.parse_and_eval("g_frameCount")),
        "tide_level": float(ocean["m_position"]["y"]),
        "tide_speed": float(ocean["m_tideSpeed"]),
        "flag_grid": points,
        "menu_shown": int(window.dereference()["m_bMenuShown"]),
        # The window's marks are references to the scene's visible flags.
        "shown": {name: int(window.dereference()["m_bShow" + name].referenced_value())
                  for name in ("Sky", "Terrain", "Ocean", "Palms", "Raft", "Crates", "Seagulls")},
    }
    print("SCENE_STATE " + json.dumps(state))


main()
