#!/usr/bin/env python3
"""Writes content/walkthroughs/full_playthrough.json from the other walkthroughs.

The full playthrough is the game played from a fresh save: boot, title, opening, the 24 stages in
order (each by the steps of its own stageN_clear walkthrough), the ending, the stage select with the
announcement and its medals, the bonus menu, one story episode bought and played, and the gallery.
It runs in every language, so steps that read texts (expect_text) are left out, and so are the
per-stage save checks (the progress differs from a stage played alone). Run it again whenever a
stage walkthrough changes: python3 tools/make_full_playthrough.py
"""
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WALKTHROUGHS = ROOT / "content" / "walkthroughs"


def load(name):
    text = (WALKTHROUGHS / f"{name}.json").read_text(encoding="utf-8")
    return json.loads(re.sub(r"^\s*//.*$", "", text, flags=re.M))


def language_free(steps, drop_tutorial=False):
    out = []
    for step in steps:
        action = next(iter(k for k in step if k != "timeout"))
        if action in ("expect_text", "expect_save"):
            continue
        if drop_tutorial and "StageUI/Tutorial" in json.dumps(step):
            continue
        out.append(step)
    return out


def main():
    steps = []
    # Boot to the first stage: the new game walkthrough up to Stage1, the notice in any language.
    for step in language_free(load("new_game")["steps"]):
        if step.get("tap") == "Canvas/NoticeJa/Ok":
            step = {"tap": ["Canvas/NoticeJa/Ok", "Canvas/NoticeZh/Ok", "Canvas/NoticeEn/Ok"]}
        if "expect_active" in step and "Canvas/Notice" in step["expect_active"]["path"]:
            continue
        steps.append(step)
        if step.get("wait_scene") == "Stage1":
            break
    for n in range(1, 25):
        walkthrough = load(f"stage{n}_clear")
        stage = walkthrough["steps"]
        # A walkthrough that reaches its stage through the menus: only the steps in the stage count.
        if walkthrough.get("scene") != f"Stage{n}":
            arrive = next(i for i, s in enumerate(stage) if s.get("wait_scene") == f"Stage{n}")
            stage = stage[arrive + 1:]
        if stage and "expect_scene" in stage[0]:
            stage = stage[1:]
        next_scene = f"Stage{n + 1}" if n < 24 else "Ending"
        # ... and one that goes on past its clear stops there: the playthrough leads on itself.
        leave = next((i for i, s in enumerate(stage) if s.get("tap") == "StageUI/ClearPanel/Next"), len(stage))
        steps += language_free(stage[:leave], drop_tutorial=n > 1)
        steps += [{"wait": 1.0}, {"expect_active": {"path": "StageUI/ClearPanel", "value": True}},
                  {"tap": "StageUI/ClearPanel/Next"}, {"wait_scene": next_scene, "timeout": 10}]
    steps += [{"expect_save": {"key": "clear_stage", "value": list(range(1, 25))}},
              {"frames": 1}, {"tap": "Canvas/Page1"}, {"tap": "Canvas/Page2"},
              {"wait_scene": "StageSelect"}, {"frames": 1},
              {"expect_active": {"path": "Canvas/Announcement", "value": True}},
              {"expect_save": {"key": "ending", "value": 1}},
              {"expect_save": {"key": "coin", "value": 8000}},
              {"tap": "Canvas/Announcement/Ok"},
              {"tap": "Canvas/TopBar/Back"}, {"wait_scene": "Title"}, {"frames": 1},
              {"tap": "Canvas/Bonus"}, {"wait_scene": "Bonus"}, {"frames": 1},
              {"tap": "Canvas/Stories"}, {"wait_scene": "StorySelect"}]
    story = load("story_episode1")["steps"]
    steps += language_free(story[1:] if story and "expect_scene" in story[0] else story)
    steps += [{"tap": "Canvas/EpisodeList/Back"}, {"tap": "Canvas/CharaList/Back"}, {"wait_scene": "Title"}, {"frames": 1},
              {"tap": "Canvas/Bonus"}, {"wait_scene": "Bonus"}, {"frames": 1},
              {"tap": "Canvas/Gallery"}, {"wait_scene": "Gallery"}, {"frames": 1}]
    # The gallery with every stage cleared: every entry opens; the viewer steps through them.
    steps += [{"tap": "Canvas/Entries/Slot1"}, {"expect_active": {"path": "Canvas/Viewer/Manga1", "value": True}},
              {"tap": "Canvas/Viewer/Next"}, {"expect_active": {"path": "Canvas/Viewer/Manga2", "value": True}},
              {"tap": "Canvas/Viewer/Next"}, {"expect_active": {"path": "Canvas/Viewer/PictureViewer", "value": True}},
              {"tap": "Canvas/Viewer/Close"}, {"expect_active": {"path": "Canvas/Viewer", "value": False}},
              {"tap": "Canvas/Pager/Next"}, {"tap": "Canvas/Pager/Next"}, {"tap": "Canvas/Pager/Next"},
              {"tap": "Canvas/Entries/Slot2"}, {"expect_active": {"path": "Canvas/Viewer/PictureViewer", "value": True}},
              {"tap": "Canvas/Viewer/Close"},
              {"tap": "Canvas/TopBar/Back"}, {"wait_scene": "Bonus"}]
    doc = {
        "about": "The whole game from a fresh save, in any language (made by tools/make_full_playthrough.py "
                 "from the other walkthroughs: do not edit by hand): boot, title, opening, the 24 stages in "
                 "order, the ending, the stage select's announcement with 8000 medals, the bonus menu, a story "
                 "episode bought and played, and the gallery.",
        "seed": 1,
        "date": "2026-03-10T09:00:00",
        "ads": "reward",
        "steps": steps,
    }
    out = WALKTHROUGHS / "full_playthrough.json"
    text = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
    if "--check" in sys.argv[1:]:
        # The test suite's guard: the checked-in playthrough follows the walkthroughs it is made from.
        if not out.exists() or out.read_text(encoding="utf-8") != text:
            print(f"{out.relative_to(ROOT)} is out of date: run python3 tools/make_full_playthrough.py")
            return 1
        return 0
    out.write_text(text, encoding="utf-8")
    print(f"{out.relative_to(ROOT)}: {len(steps)} steps")


if __name__ == "__main__":
    sys.exit(main())
