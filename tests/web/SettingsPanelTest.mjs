// SettingsPanelTest.mjs: the settings panel over a level held still, and its stored toggles (headless Chromium; see BrowserSupport.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { session, useBrowser, shots, PHONE, open, state, untilPlayable, tapARaft, noErrors } from './BrowserSupport.mjs';

useBrowser();

test('the gear opens the settings panel over a level held still, and its toggles are stored', async () => {
  const context = await session.browser.newContext(PHONE);
  const page = await open(context, '?level=2');
  let s = await untilPlayable(page);
  const button = (report, name) => {
    assert.ok(report.buttons[name], `no ${name} to press: ` + JSON.stringify(report.buttons));
    return report.buttons[name];
  };
  assert.deepEqual(s.settings, { paused: false, Sound: true, Haptics: true, Symbols: false, Notice: true });

  await page.touchscreen.tap(...button(s, 'SettingsButton'));
  await page.waitForFunction(() => window.raftline.state().settings.paused, null, { timeout: 5000, polling: 20 });
  s = await state(page);
  await page.touchscreen.tap(...button(s, 'SymbolsToggle'));
  await page.waitForFunction(() => window.raftline.state().settings.Symbols, null, { timeout: 5000, polling: 20 });
  await page.touchscreen.tap(...button(s, 'HapticsToggle'));
  await page.waitForFunction(() => !window.raftline.state().settings.Haptics, null, { timeout: 5000, polling: 20 });
  const stored = await page.evaluate(() => localStorage.getItem('raftline.settings'));
  assert.match(stored, /^Symbols=1$/m);
  assert.match(stored, /^Haptics=0$/m);
  assert.match(stored, /^Level=2$/m);
  await page.screenshot({ path: path.join(shots, 'phone-settings.png'), scale: 'css' });

  // Under the open panel no finger reaches a raft.
  const raft = s.rafts.find((r) => r.selectable && r.page);
  assert.ok(raft, 'no raft under the panel: ' + JSON.stringify(s.rafts));
  await page.touchscreen.tap(raft.page[0], raft.page[1]);
  await page.waitForTimeout(200);
  assert.equal((await state(page)).rafts.find((r) => r.name === raft.name).state, 'cluster');

  await page.touchscreen.tap(...button(s, 'CloseButton'));
  await page.waitForFunction(() => !window.raftline.state().settings.paused, null, { timeout: 5000, polling: 20 });
  // Escape closes it too.
  await page.touchscreen.tap(...button(s, 'SettingsButton'));
  await page.waitForFunction(() => window.raftline.state().settings.paused, null, { timeout: 5000, polling: 20 });
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !window.raftline.state().settings.paused, null, { timeout: 5000, polling: 20 });
  await tapARaft(page, 'touch');
  await page.screenshot({ path: path.join(shots, 'phone-symbols.png'), scale: 'css' });
  noErrors(page);
  await context.close();
});

test('a right click on the game opens no browser menu', async () => {
  const context = await session.browser.newContext(PHONE);
  const page = await open(context, '?level=2');
  await untilPlayable(page);
  const shut = await page.evaluate(() => {
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: 100, clientY: 100 });
    return !document.getElementById('canvas').dispatchEvent(menu);
  });
  assert.equal(shut, true, 'the page lets the browser open its menu over the game');
  noErrors(page);
  await context.close();
});
