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
        stage = load(f"stage{n}_clear")["steps"]
        if stage and "expect_scene" in stage[0]:
            stage = stage[1:]
        steps += language_free(stage, drop_tutorial=n > 1)
        steps += [{"wait": 1.0}, {"expect_active": {"path": "StageUI/ClearPanel", "value": True}},
                  {"tap": "StageUI/ClearPanel/Next"},
                  {"wait_scene": f"Stage{n + 1}" if n < 24 else "Ending", "timeout": 10}]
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
    steps += [{"tap": "Canvas/CharaList/Back"}, {"wait_scene": "Title"}, {"frames": 1},
              {"tap": "Canvas/Bonus"}, {"wait_scene": "Bonus"}, {"frames": 1},
              {"tap": "Canvas/Gallery"}, {"wait_scene": "Gallery"}, {"frames": 1}]
    gallery = load("gallery_entries")["steps"] if (WALKTHROUGHS / "gallery_entries.json").exists() else []
    gallery = [s for s in language_free(gallery) if "expect_scene" not in s]
    steps += gallery or [{"tap": "Canvas/Entries/Slot1"}, {"tap": "Canvas/Viewer/Next"}, {"tap": "Canvas/Viewer/Close"}]
    if not any(s.get("wait_scene") == "Bonus" for s in gallery):
        steps += [{"tap": "Canvas/TopBar/Back"}, {"wait_scene": "Bonus"}]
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
    out.write_text(json.dumps(doc, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    print(f"{out.relative_to(ROOT)}: {len(steps)} steps")


if __name__ == "__main__":
    sys.exit(main())
