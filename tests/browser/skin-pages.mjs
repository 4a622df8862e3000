// Loads every page file of the desktop's skin once through the browser view, as the tests' gallery window
// (DesktopSkinGallery) shows them in turn, and fails on any refusal of the view's content security policy, any
// console error, script error or failed load, on a protection switch whose states the stylesheet draws wrong, on a
// page wider than the window (as it comes, and again with every entry the program fills given a long text) and on
// a page that shows the scenario or state it is steered by. A screenshot of each page goes to the screenshot folder.
//
//   node skin-pages.mjs <address or address file> <screenshot folder>
//
// Exit code 0 when every page loaded clean, 1 with one line per problem (page file and what the browser said), 2
// for a wrong command line. The token is never printed.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { StepFailure, expectPageFitsWindow, headerTexts, launchChromium, masked, readAddress, stepTimeout, until } from './view.mjs';

const [target, screenshots] = process.argv.slice(2);
if (!target || !screenshots) {
    console.error('usage: node skin-pages.mjs <address or address file> <screenshot folder>');
    process.exit(2);
}

let step = 'starting chromium';
const browser = await launchChromium().catch((error) => {
    console.error(`skin pages: ${step}: ${masked(error.message.split('\n')[0])}`);
    process.exit(1);
});
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
page.setDefaultTimeout(stepTimeout);

// What the browser says while a page is shown, taken when the page has settled.
let heard = [];
page.on('console', (message) => {
    if (message.type() === 'error') heard.push(`console error: ${message.text()}`);
});
page.on('pageerror', (error) => heard.push(`script error: ${error.message}`));
page.on('requestfailed', (request) => heard.push(`failed load: ${request.url()} ${request.failure()?.errorText}`));
page.on('response', (response) => {
    if (response.status() >= 400) heard.push(`load answered ${response.status()}: ${response.url()}`);
});

const win = page.locator('#corvane-window');
const shownFile = async () => (await win.locator('#gallery-file').textContent())?.trim() ?? '';

// The refusals the page itself saw, as the policy reports them, taken and cleared.
const takeRefusals = () => page.evaluate(() => {
    const taken = window.corvaneRefusals || [];
    window.corvaneRefusals = [];
    return taken;
});

// A protection switch drawn as its page would show it in each state, the stylesheet's colour and mark read for its
// Off: not installed (Off beside the Install button) must read grey with the open circle, a plain Off red with the
// cross. The presenter's part (which elements a state shows) is mimicked here; the look alone is the stylesheet's.
// How many switches it read and one line per switch that looks wrong.
const switchLooks = () => page.evaluate(() => {
    const wrong = [];
    let read = 0;
    for (const install of document.querySelectorAll('#corvane-window [id$="-not-installed"]')) {
        const prefix = install.id.slice(0, -'-not-installed'.length);
        // The switch's elements are the button's siblings.
        const sibling = (state) => install.parentElement.querySelector(`#${CSS.escape(`${prefix}-${state}`)}`);
        const off = sibling('off');
        if (!off) continue;
        ++read;
        const others = ['on', 'enabled', 'disabled', 'not-initialized'].map(sibling).filter(Boolean);
        const shown = [off, install, ...others].map((element) => element.hidden);
        const look = () => `${getComputedStyle(off).color} ${getComputedStyle(off, '::before').content}`;
        for (const element of others) element.hidden = true;
        off.hidden = false;
        install.hidden = false;
        const notInstalled = look();
        install.hidden = true;
        const plainOff = look();
        [off, install, ...others].forEach((element, i) => { element.hidden = shown[i]; });
        if (notInstalled !== 'rgb(120, 144, 156) "\u25cb\u00a0"')
            wrong.push(`${prefix}: not installed shows its Off as ${notInstalled}`);
        if (plainOff !== 'rgb(198, 40, 40) "\u2716\u00a0"') wrong.push(`${prefix}: Off shows as ${plainOff}`);
    }
    return { read, wrong };
});

// Every entry the program fills (an empty cell, line or heading) given a long text with no place to break, as a
// deep path or a long address would be: the page must still fit the window. How many entries it filled.
const fillLongEntries = () => page.evaluate(() => {
    const long = `/home/someone/${'deeply-nested-folder-'.repeat(12)}file-with-a-very-long-name.exe`;
    let filled = 0;
    for (const element of document.querySelectorAll('#corvane-window :is(td, span, p, h1, h2, h3, dd, li)')) {
        if (element.children.length > 0 || element.textContent.trim() !== '') continue;
        element.textContent = long;
        ++filled;
    }
    return filled;
});

// What the program steers a page by (its scenario, a state, a feature's status word) is never shown as a text: no
// element's drawn text, nor the text the stylesheet draws before or after it, holds such an attribute's value. One
// line per element that shows one.
const rawLabels = () => page.evaluate(() => {
    const shown = [];
    for (const element of document.querySelectorAll('#corvane-window [scenario], #corvane-window [state]')) {
        for (const name of ['scenario', 'state']) {
            const value = element.getAttribute(name);
            // Short values ("1", "on") are words the pages may well show for themselves.
            if (!value || value.length < 4) continue;
            for (const where of ['::before', '::after']) {
                const drawn = getComputedStyle(element, where).content;
                if (drawn && drawn !== 'none' && drawn !== 'normal' && drawn.includes(value))
                    shown.push(`${element.id || element.tagName.toLowerCase()} shows its ${name} "${value}" ${where}`);
            }
        }
    }
    return shown;
});

// Every skin stylesheet the page links and every image in the window has loaded (or failed).
const settled = () => page.evaluate(() =>
    Array.from(document.querySelectorAll('link[data-skin]')).every((link) => link.sheet !== null) &&
    Array.from(document.querySelectorAll('#corvane-window img')).every((image) => image.complete));

const problems = [];
let switchesRead = 0;
let entriesFilled = 0;
try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const response = await page.goto(readAddress(target));
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await page.evaluate(() => {
        window.corvaneRefusals = [];
        document.addEventListener('securitypolicyviolation', (event) =>
            window.corvaneRefusals.push(`refused by ${event.effectiveDirective}: ${event.blockedURI || 'inline'}`));
    });
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await until('the gallery names no page file', async () => /^[0-9]+\/[0-9]+ /.test(await shownFile()),
                async () => `it reads "${await shownFile()}"`);

    step = 'the view\'s header';
    const header = await headerTexts(page);
    if (header.length !== 1 || header[0] !== 'Skin gallery') throw new StepFailure(`the header shows ${JSON.stringify(header)}`);

    const total = Number((await shownFile()).split(/[/ ]/)[1]);
    for (let shown = 1; ; ++shown) {
        const file = await shownFile();
        if (file === 'end') {
            if (shown !== total + 1) throw new StepFailure(`the gallery ended after ${shown - 1} of ${total} pages`);
            break;
        }
        step = `page ${file}`;
        if (!file.startsWith(`${shown}/${total} `)) throw new StepFailure(`the gallery shows "${file}"`);
        await until('the page\'s stylesheets and images have not loaded', settled);
        // Console messages come over the browser's protocol after the fact: a moment for the last of them.
        await new Promise((resolve) => setTimeout(resolve, 150));
        const name = file.split(' ')[1];
        for (const problem of [...heard, ...(await takeRefusals())]) problems.push(`${name}: ${masked(problem)}`);
        heard = [];
        await page.screenshot({ path: join(screenshots, `${String(shown).padStart(2, '0')}-${name}.png`), fullPage: true });
        for (const fits of [false, true]) {
            const filled = fits ? await fillLongEntries() : 0;
            if (fits && filled === 0) break;
            entriesFilled += filled;
            await expectPageFitsWindow(page, `${name}${fits ? ' with long entries' : ''}`)
                .catch((error) => problems.push(error.message));
        }
        for (const raw of await rawLabels()) problems.push(`${name}: ${raw}`);
        const looks = await switchLooks();
        switchesRead += looks.read;
        for (const wrong of looks.wrong) problems.push(`${name}: ${wrong}`);

        await win.locator('#gallery-next').click();
        await until(`the gallery did not move on from ${name}`, async () => (await shownFile()) !== file);
    }

    step = 'closing the gallery';
    await page.locator('#corvane-close').click();
    await page.locator('#corvane-disconnected').waitFor({ state: 'visible' });
    await browser.close();
    if (switchesRead === 0) problems.push('no page showed a protection switch with an Install button to read');
    if (entriesFilled === 0) problems.push('no page had an entry to fill with a long text');
    if (problems.length) {
        for (const problem of problems) console.error(`skin pages: ${problem}`);
        process.exit(1);
    }
    console.log(`skin pages: ${total} page files loaded with no refusal or error, ${switchesRead} protection ` +
                `switches drawn grey when not installed, every page within the window, also with ${entriesFilled} ` +
                `entries given a long text; screenshots in ${screenshots}`);
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`skin pages: ${step}: ${masked(line)}`);
    for (const problem of [...problems, ...heard]) console.error(`skin pages: the page reported ${masked(problem)}`);
    await browser.close().catch(() => {});
    process.exit(1);
}
