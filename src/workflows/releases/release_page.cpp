/*
 * Builds one self-contained HTML page that carries a BPS patch and applies it to a ROM inside the
 * browser. The C++ half joins fixed pieces of style, markup and script with the facts of one
 * release, and encodes each fact for the place it lands in: page text, script string or base64. In
 * the browser the script decodes the patch once at load, then takes each chosen file through
 * reading, copier header detection, patching and CRC32 checks, to a download link or a message.
 * The pieces depend on each other through element ids, state names and script constants, so a
 * rename in one must be followed in the others. Their order matters too, because the script runs
 * as soon as it is parsed.
 */
#include "workflows/releases/release_page.h"

#include <cstdio>

namespace {

// The applier of the format, standing alone (no page globals), so tests can
// run it against the C++ one on the same patches.
const char format_script[] = R"js("use strict";
// ---- BPS, applied with the checks of gmtool apply ----
const tabelaCrc = (() => {
  const t = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  return t;
})();
function crc32(bytes) {
  let c = -1;
  for (let i = 0; i < bytes.length; i++) c = tabelaCrc[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function le32(b, at) { return (b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24) >>> 0; }

// A number of the format at pos, before fim: { valor, pos }, or null when it
// is cut off or passes 64 bits (a damaged patch). Exact in doubles up to
// seven bytes; longer ones are read again with BigInt, and a value past 2^53
// comes back as Infinity, which no size, length or move can be.
function lerNumero(b, pos, fim) {
  let dado = 0, passo = 1;
  for (let i = pos; i < fim && i < pos + 7; i++) {
    const x = b[i];
    dado += (x & 0x7F) * passo;
    if (x & 0x80) return { valor: dado, pos: i + 1 };
    passo *= 128;
    dado += passo;
  }
  if (fim - pos <= 7) return null;
  const maximo = (1n << 64n) - 1n;
  let d = 0n, s = 1n;
  for (let i = pos; ; i++) {
    if (i >= fim) return null;
    const x = b[i], baixo = BigInt(x & 0x7F);
    if (baixo !== 0n && s > maximo / baixo) return null;
    const parte = baixo * s;
    if (d > maximo - parte) return null;
    d += parte;
    if (x & 0x80) return { valor: d > BigInt(Number.MAX_SAFE_INTEGER) ? Infinity : Number(d), pos: i + 1 };
    if (s > (maximo >> 7n)) return null;
    s <<= 7n;
    if (d > maximo - s) return null;
    d += s;
  }
}

const maiorResultado = 64 * 1024 * 1024;

// What the patch records of itself; null when its numbers or its metadata
// do not fit (its own CRC32 is not checked here).
function lerCabecalho(p) {
  if (p.length < 19 || p[0] !== 0x42 || p[1] !== 0x50 || p[2] !== 0x53 || p[3] !== 0x31) return null;
  const rodape = p.length - 12;
  const a = lerNumero(p, 4, rodape); if (!a) return null;
  const b = lerNumero(p, a.pos, rodape); if (!b) return null;
  const m = lerNumero(p, b.pos, rodape); if (!m) return null;
  if (m.valor > rodape - m.pos) return null;
  return {
    tamanhoOrigem: a.valor, tamanhoResultado: b.valor,
    metadados: p.subarray(m.pos, m.pos + m.valor), inicioAcoes: m.pos + m.valor, rodape: rodape,
    crcOrigem: le32(p, rodape), crcResultado: le32(p, rodape + 4), crcPatch: le32(p, rodape + 8),
  };
}

// Applies patch p to fonte (Uint8Array). estado: "aplicado", "nao-e-patch",
// "patch-danificado" (its own CRC32 or its header), "acao-invalida" (an action
// outside source, patch or result, or the actions not ending where they must),
// "outra-rom", "ja-aplicado" (fonte is the patch's own result),
// "grande-demais", "resultado-errado". crcFonte may be given when known.
function aplicarBps(p, fonte, crcFonte) {
  const r = { estado: "patch-danificado", resultado: null, crcOrigemEsperado: 0, crcOrigemEncontrado: 0,
              tamanhoOrigemEsperado: 0, crcResultadoEsperado: 0, crcResultadoObtido: 0 };
  if (p.length < 4 || p[0] !== 0x42 || p[1] !== 0x50 || p[2] !== 0x53 || p[3] !== 0x31) {
    r.estado = "nao-e-patch";
    return r;
  }
  if (p.length < 19 || crc32(p.subarray(0, p.length - 4)) !== le32(p, p.length - 4)) return r;
  const c = lerCabecalho(p);
  if (!c) {
    r.estado = "acao-invalida";  // its numbers or its metadata run past its end
    return r;
  }
  r.crcOrigemEsperado = c.crcOrigem;
  r.tamanhoOrigemEsperado = c.tamanhoOrigem;
  r.crcResultadoEsperado = c.crcResultado;
  r.crcOrigemEncontrado = crcFonte === undefined ? crc32(fonte) : crcFonte;
  if (c.tamanhoOrigem !== fonte.length || r.crcOrigemEncontrado !== c.crcOrigem) {
    r.estado = c.tamanhoResultado === fonte.length && r.crcOrigemEncontrado === c.crcResultado ? "ja-aplicado" : "outra-rom";
    return r;
  }
  if (c.tamanhoResultado > maiorResultado) {
    r.estado = "grande-demais";
    return r;
  }
  const total = c.tamanhoResultado, saida = new Uint8Array(total), fim = c.rodape;
  let pos = c.inicioAcoes, escrito = 0, cursorOrigem = 0, cursorDestino = 0;
  r.estado = "acao-invalida";
  while (pos < fim) {
    const n = lerNumero(p, pos, fim);
    if (!n) return r;
    pos = n.pos;
    const acao = n.valor % 4, comprimento = Math.floor(n.valor / 4) + 1;
    if (comprimento > total - escrito) return r;
    if (acao === 0) {
      if (escrito + comprimento > fonte.length) return r;
      saida.set(fonte.subarray(escrito, escrito + comprimento), escrito);
    } else if (acao === 1) {
      if (comprimento > fim - pos) return r;
      saida.set(p.subarray(pos, pos + comprimento), escrito);
      pos += comprimento;
    } else {
      const d = lerNumero(p, pos, fim);
      if (!d) return r;
      pos = d.pos;
      const distancia = Math.floor(d.valor / 2), negativo = d.valor % 2 === 1;
      let cursor = acao === 2 ? cursorOrigem : cursorDestino;
      if (negativo) {
        if (distancia > cursor) return r;
        cursor -= distancia;
      } else {
        cursor += distancia;
      }
      if (acao === 2) {
        if (cursor > fonte.length || comprimento > fonte.length - cursor) return r;
        saida.set(fonte.subarray(cursor, cursor + comprimento), escrito);
        cursorOrigem = cursor + comprimento;
      } else {
        if (cursor >= escrito) return r;
        // Byte by byte: the copy may read what it is writing.
        for (let i = 0; i < comprimento; i++) saida[escrito + i] = saida[cursor + i];
        cursorDestino = cursor + comprimento;
      }
    }
    escrito += comprimento;
  }
  if (escrito !== total) return r;
  r.crcResultadoObtido = crc32(saida);
  if (r.crcResultadoObtido !== c.crcResultado) {
    r.estado = "resultado-errado";
    return r;
  }
  r.estado = "aplicado";
  r.resultado = saida;
  return r;
}

)js";

// Expects lancamento, dadosPatch and format_script before it. A size that leaves 512 over whole
// 32768-byte banks means a copier header: 1049088 = 32 * 32768 + 512. tratar tries the patch on
// the image without that header and puts the header back on the result; if the answer is
// "outra-rom", it tries the headered file whole, whose result needs nothing put back. ocupado
// drops a second file chosen while the first still awaits its read or its SHA-1. The old blob URL
// is revoked before each new attempt, so a stale result cannot be downloaded. The text goes out
// unescaped and must not contain a closing script tag.
const char page_script[] = R"js(// ---- the page ----
const bancoBytes = 0x8000, cabecalhoBytes = 0x200;
const temCabecalho = (tamanho) => tamanho % bancoBytes === cabecalhoBytes;
const hex8 = (n) => n.toString(16).toUpperCase().padStart(8, "0");
const $ = (id) => document.getElementById(id);
function numero(n) { return n.toLocaleString("pt-BR"); }
function bytesTexto(n) { return numero(n) + (n === 1 ? " byte" : " bytes"); }

function base64Bytes(texto) {
  const s = atob(texto), b = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);
  return b;
}

const patch = base64Bytes(dadosPatch);
const cabecalho = lerCabecalho(patch);
const patchInteiro = cabecalho !== null && crc32(patch.subarray(0, patch.length - 4)) === cabecalho.crcPatch;

async function sha1Texto(bytes) {
  if (!(window.crypto && crypto.subtle)) return null;
  try {
    const d = new Uint8Array(await crypto.subtle.digest("SHA-1", bytes));
    return Array.from(d, (x) => x.toString(16).padStart(2, "0")).join("");
  } catch (e) {
    return null;
  }
}

function linha(dl, termo, valor, classe) {
  const dt = document.createElement("dt"), dd = document.createElement("dd");
  dt.textContent = termo;
  dd.textContent = valor;
  if (classe) dd.className = classe;
  dl.append(dt, dd);
  return dd;
}

function estado(nome, mensagem, detalhes) {
  document.body.dataset.estado = nome;
  $("mensagem").textContent = mensagem;
  const lista = $("detalhes");
  lista.replaceChildren();
  for (const d of detalhes || []) {
    const li = document.createElement("li");
    li.textContent = d;
    lista.append(li);
  }
}

function mostrarPedido() {
  $("titulo").textContent = lancamento.nome + " v" + lancamento.versao;
  document.title = lancamento.nome + " v" + lancamento.versao + " — aplicar o patch";
  $("autores").textContent = lancamento.autores ? "Autores: " + lancamento.autores : "";
  $("autores").hidden = !lancamento.autores;
  const dl = $("pedida");
  const o = lancamento.origem;
  linha(dl, "Tamanho do arquivo", bytesTexto(o.tamanhoArquivo) + (o.cabecalho
    ? " (com cabeçalho de copiadora; sem ele, " + bytesTexto(o.tamanhoImagem) + ")"
    : " (sem cabeçalho de copiadora; com ele, " + bytesTexto(o.tamanhoImagem + cabecalhoBytes) + ")"));
  linha(dl, "CRC32 (sem cabeçalho)", o.crc32, "hash");
  linha(dl, "SHA-1 (sem cabeçalho)", o.sha1, "hash");
}

let urlAnterior = null;
let ocupado = false;

async function escolher(arquivo) {
  if (ocupado) return;
  ocupado = true;
  try {
    await tratar(arquivo);
  } finally {
    ocupado = false;
  }
}

async function tratar(arquivo) {
  const inicio = performance.now();
  $("baixar").hidden = true;
  if (urlAnterior) URL.revokeObjectURL(urlAnterior);
  urlAnterior = null;
  $("rom-escolhida").hidden = true;
  if (!patchInteiro) return;
  estado("lendo", "Lendo " + arquivo.name + "…", []);
  let rom;
  try {
    rom = new Uint8Array(await lerArquivo(arquivo));
  } catch (e) {
    estado("danificada", "Não foi possível ler o arquivo " + arquivo.name + ".",
      ["O arquivo pode estar danificado, ter sido removido ou estar num local sem permissão de leitura. Copie-o de novo e tente outra vez."]);
    return;
  }
  const comCabecalho = temCabecalho(rom.length);
  const inicioImagem = comCabecalho ? cabecalhoBytes : 0;
  const imagem = rom.subarray(inicioImagem);
  const crcImagem = crc32(imagem);
  const sha1 = await sha1Texto(imagem);
  const dl = $("escolhida");
  dl.replaceChildren();
  linha(dl, "Arquivo", arquivo.name);
  linha(dl, "Tamanho", bytesTexto(rom.length));
  const inteira = rom.length % bancoBytes === 0;
  linha(dl, "Cabeçalho de copiadora", comCabecalho ? "sim (512 bytes)"
    : inteira ? "não" : "tamanho fora do padrão (nem bancos inteiros de 32 KiB, nem 512 bytes a mais)");
  linha(dl, "CRC32 (sem cabeçalho)", hex8(crcImagem), "hash");
  linha(dl, "SHA-1 (sem cabeçalho)", sha1 === null
    ? "indisponível: o navegador só calcula SHA-1 em páginas abertas do disco ou por HTTPS" : sha1, "hash");
  $("rom-escolhida").hidden = false;

  // As gmtool apply: the patch on the image, the header back on the result;
  // a patch made on the whole headered file fits that file as it is.
  let aplicado = aplicarBps(patch, imagem, crcImagem);
  let mantido = comCabecalho;
  if (aplicado.estado === "outra-rom" && comCabecalho) {
    const inteiro = aplicarBps(patch, rom);
    if (inteiro.estado === "aplicado" || inteiro.estado === "ja-aplicado") {
      aplicado = inteiro;
      mantido = false;
    }
  }
  const esperado = hex8(cabecalho.crcOrigem);
  if (aplicado.estado === "aplicado") {
    let saida = aplicado.resultado;
    if (mantido) {
      saida = new Uint8Array(rom.length - imagem.length + aplicado.resultado.length);
      saida.set(rom.subarray(0, inicioImagem), 0);
      saida.set(aplicado.resultado, inicioImagem);
    }
    const nome = lancamento.arquivo + extensao(arquivo.name);
    const link = $("baixar");
    urlAnterior = URL.createObjectURL(new Blob([saida], { type: "application/octet-stream" }));
    link.href = urlAnterior;
    link.download = nome;
    link.textContent = "Baixar " + nome;
    link.hidden = false;
    document.body.dataset.ms = String(Math.round(performance.now() - inicio));
    estado("pronto", "É a ROM certa. O patch foi aplicado e o resultado confere.", [
      "CRC32 do resultado: " + hex8(aplicado.crcResultadoObtido) + " (o que o patch espera).",
      mantido ? "O cabeçalho de copiadora da sua ROM foi mantido no arquivo novo."
              : comCabecalho ? "O patch foi feito para a ROM com cabeçalho; o arquivo novo também tem cabeçalho."
              : "A ROM não tem cabeçalho de copiadora; o arquivo novo também não.",
      "Clique em \u201cBaixar " + nome + "\u201d para gravar o arquivo traduzido.",
    ]);
    return;
  }
  if (aplicado.estado === "ja-aplicado") {
    estado("ja-aplicado", "Esta ROM já tem este patch: é o resultado dele (CRC32 " + hex8(aplicado.crcOrigemEncontrado) + ").",
      ["Não é preciso aplicar de novo. Para refazer, escolha a ROM original, de CRC32 " + esperado + "."]);
    return;
  }
  if (aplicado.estado === "outra-rom") {
    const detalhes = ["CRC32 esperado: " + esperado + "; encontrado: " + hex8(crcImagem) + " (imagem sem cabeçalho)."];
    if (rom.length === 0) {
      estado("danificada", "O arquivo " + arquivo.name + " está vazio.", ["Copie a ROM de novo e tente outra vez."]);
      return;
    }
    if (!inteira && !comCabecalho) {
      estado("danificada", "O arquivo " + arquivo.name + " não tem o tamanho de uma ROM inteira: pode estar cortado ou danificado.", [
        bytesTexto(rom.length) + " não são bancos inteiros de 32 KiB (32768 bytes), nem bancos inteiros mais um cabeçalho de 512 bytes.",
        "A ROM que o patch pede tem " + bytesTexto(cabecalho.tamanhoOrigem) + " sem cabeçalho.",
        detalhes[0],
        "Copie ou extraia a ROM de novo (de um arquivo .zip, por exemplo) e tente outra vez.",
      ]);
      return;
    }
    if (imagem.length === cabecalho.tamanhoOrigem) {
      detalhes.push("O tamanho confere (" + bytesTexto(imagem.length) + "), mas o conteúdo não: a ROM foi modificada (outro patch, outra tradução, uma versão ou região diferente) ou está danificada.");
    } else {
      detalhes.push("Tamanho esperado: " + bytesTexto(cabecalho.tamanhoOrigem) + " sem cabeçalho; encontrado: " + bytesTexto(imagem.length) + ".");
    }
    detalhes.push("Procure a ROM original, sem modificações, cujo CRC32 sem cabeçalho seja " + esperado +
      (lancamento.origem.sha1 ? " (SHA-1 " + lancamento.origem.sha1 + ")" : "") +
      ": são os valores que as listas de ROMs dão. Com ou sem cabeçalho de copiadora, tanto faz.");
    estado("outra-rom", "Esta não é a ROM que o patch pede.", detalhes);
    return;
  }
  estado("patch-danificado", "O patch desta página está danificado e não pôde ser aplicado.",
    ["Baixe a página do lançamento de novo."]);
}

// File.arrayBuffer where the browser has it; FileReader in older ones.
function lerArquivo(arquivo) {
  if (arquivo.arrayBuffer) return arquivo.arrayBuffer();
  return new Promise((aceitar, recusar) => {
    const leitor = new FileReader();
    leitor.onload = () => aceitar(leitor.result);
    leitor.onerror = () => recusar(leitor.error);
    leitor.readAsArrayBuffer(arquivo);
  });
}

function extensao(nome) {
  const m = /\.(sfc|smc)$/i.exec(nome);
  return m ? "." + m[1].toLowerCase() : ".sfc";
}

function iniciar() {
  mostrarPedido();
  if (!patchInteiro) {
    estado("patch-danificado", "O patch desta página está danificado.", ["Baixe a página do lançamento de novo."]);
    $("rom").disabled = true;
    return;
  }
  estado("espera", "Escolha a ROM original para aplicar o patch.", []);
  $("rom").addEventListener("change", (e) => {
    const f = e.target.files && e.target.files[0];
    if (f) escolher(f);
  });
  const zona = $("soltar");
  for (const tipo of ["dragenter", "dragover"]) {
    document.addEventListener(tipo, (e) => {
      e.preventDefault();
      zona.classList.add("sobre");
    });
  }
  document.addEventListener("dragleave", (e) => {
    if (e.target === zona || !e.relatedTarget) zona.classList.remove("sobre");
  });
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    zona.classList.remove("sobre");
    const f = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (f) escolher(f);
  });
}
iniciar();
)js";

// The data-estado selectors match the names estado() writes on the body; a name without a rule,
// such as "lendo" or "espera", keeps the neutral colour of #mensagem. #baixar[hidden] is needed
// because the inline-block display of #baixar would otherwise override the hidden attribute and
// show the link before there is a result. The file input is made transparent instead of display:
// none so that it can still take keyboard focus, and its label draws the outline for it.
const char page_style[] = R"css(
:root { color-scheme: light; font-family: system-ui, "Segoe UI", Roboto, sans-serif; }
body { margin: 0; background: #f3f1ec; color: #1d1d1d; }
main { max-width: 46rem; margin: 2rem auto; padding: 0 1rem 2rem; }
h1 { font-size: 1.6rem; margin: 0 0 .2rem; }
h2 { font-size: 1.05rem; margin: 1.4rem 0 .4rem; }
#autores { margin: 0 0 1rem; color: #555; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: .25rem 1rem; margin: 0; }
dt { color: #555; }
dd { margin: 0; overflow-wrap: anywhere; }
.hash { font-family: ui-monospace, "Cascadia Mono", Consolas, monospace; }
#soltar { margin-top: .8rem; padding: 1.4rem; border: 2px dashed #8a8577; border-radius: .6rem;
          text-align: center; background: #fbfaf7; }
#soltar.sobre { border-color: #2d6cdf; background: #e9f0fd; }
/* The browser's own button speaks the browser's language: the label stands in for it. */
#rom { position: absolute; width: 1px; height: 1px; opacity: 0; overflow: hidden; }
#escolher { display: inline-block; margin-bottom: .5rem; padding: .5rem 1rem; border-radius: .4rem;
            background: #2d6cdf; color: #fff; font-weight: 600; cursor: pointer; }
#rom:focus-visible + #escolher { outline: 2px solid #1d1d1d; outline-offset: 2px; }
#mensagem { margin: 1.4rem 0 .4rem; padding: .8rem 1rem; border-radius: .5rem; font-weight: 600; background: #e6e3da; }
#detalhes { margin: .4rem 0; padding-left: 1.2rem; }
#detalhes li { margin: .25rem 0; overflow-wrap: anywhere; }
body[data-estado="pronto"] #mensagem { background: #d7efd9; color: #114d1b; }
body[data-estado="outra-rom"] #mensagem, body[data-estado="danificada"] #mensagem,
body[data-estado="patch-danificado"] #mensagem { background: #f8dcd8; color: #7a1409; }
body[data-estado="ja-aplicado"] #mensagem { background: #fbeecb; color: #5c4300; }
#baixar { display: inline-block; margin-top: .8rem; padding: .7rem 1.2rem; border-radius: .5rem;
          background: #1f6f2b; color: #fff; font-weight: 600; text-decoration: none; }
#baixar[hidden] { display: none; }
footer { margin-top: 2rem; color: #666; font-size: .85rem; }
)css";

// The script finds these elements by id and fills them: mostrarPedido the title, authors and
// required ROM, tratar the chosen ROM and the link, estado the message and its details. The label
// must stay directly after the input, since the focus rule in page_style uses the adjacent sibling
// selector. The accept list merely filters the file picker; a dropped file does not pass through
// it, and tratar goes by the contents and size in both cases.
const char page_body[] = R"html(<main>
<h1 id="titulo"></h1>
<p id="autores"></p>
<p>Esta página aplica o patch da tradução à sua ROM, aqui mesmo no navegador: nada é enviado para lugar nenhum.</p>
<section>
<h2>ROM necessária (a original, sem modificações)</h2>
<dl id="pedida"></dl>
</section>
<section>
<h2>Sua ROM</h2>
<div id="soltar"><input type="file" id="rom" accept=".sfc,.smc,.bin,.swc,.fig"><label for="rom" id="escolher">Escolher a ROM…</label><br>ou arraste o arquivo da ROM para cá</div>
<div id="rom-escolhida" hidden><h2>ROM escolhida</h2><dl id="escolhida"></dl></div>
</section>
<p id="mensagem" role="status"></p>
<ul id="detalhes"></ul>
<a id="baixar" hidden href="#">Baixar</a>
<footer>O patch é BPS: também pode ser aplicado com o gmtool (<code>gmtool apply</code>) ou com qualquer programa de patches BPS.</footer>
</main>
)html";

// Appends to out and leaves what is already there. It works byte by byte, which suits UTF-8: the
// bytes of a multi-byte character are 0x80 or higher and never equal one of the four ASCII
// characters replaced. "R&B v1" grows from 6 to 10 characters.
void append_html_escaped(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        // Text is read from the input and written to out in a single pass, so the ampersand that
        // begins each entity is not escaped a second time.
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
}

// A JSON string that may stand inside a script element: no "</script", no
// "<!--", and no line separators that older engines take for line ends.
void append_script_string(std::string& out, const std::string& text)
{
    // The quotes are part of what is appended, so callers put none around the value. Empty text
    // gives an empty string literal, which counts as false in the script; mostrarPedido relies on
    // that to hide the authors line.
    out.push_back('"');
    for (size_t i = 0; i < text.size(); ++i) {
        // Where plain char is signed, bytes from 0x80 up would be negative: they would pass the
        // test for control characters below 0x20, and the comparison with 0xE2 would never match.
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Room for the backslash, the u, four hex digits and the terminator, 7 bytes in all. The
        // values that reach snprintf are at most 0x3E, so four digits are enough.
        char escape[8];
        if (c == '"' || c == '\\') {
            // The backslash must be escaped along with the quote; otherwise a name ending in a
            // backslash would swallow the closing quote and run on into the code after it.
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // U+2028 is E2 80 A8 in UTF-8 and U+2029 is E2 80 A9. Other characters that begin with
            // E2, such as the ellipsis E2 80 A6, fail the test and are copied byte by byte, as is
            // a sequence cut off at the end of the text, thanks to the length check made first.
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips two of the three bytes; the loop's own increment skips the other. With the
            // character at 5, i becomes 7 here and 8 at the next turn.
            i += 2;
        } else {
            // Bytes of other UTF-8 characters pass through unchanged, which works because the page
            // declares its charset as utf-8. The encoding is not validated here.
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

// Writes the standard alphabet with padding and no line breaks, which atob in the page's
// base64Bytes decodes. The length is 4 characters for each group of 3 bytes, the last group
// rounded up: 5 bytes give 8 characters. Empty input appends nothing. None of the characters needs
// escaping inside a quoted script string.
void append_base64(std::string& out, const std::vector<uint8_t>& bytes)
{
    // The position of a character is its 6-bit value, so the order is the encoding itself and must
    // not change.
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    // The sum stays on the left because size() - 3 would wrap around to a huge number for fewer
    // than 3 bytes.
    for (; i + 3 <= bytes.size(); i += 3) {
        // Packs three bytes into 24 bits, first byte highest, to be cut into four groups of 6. The
        // signature that opens a BPS patch, 42 50 53, gives 0x425053, groups 16, 37, 1 and 19, and
        // the text QlBT.
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        // No mask is needed here: v has 24 bits, so the shift leaves at most 63.
        out.push_back(digits[v >> 18]);
        out.push_back(digits[(v >> 12) & 63]);
        out.push_back(digits[(v >> 6) & 63]);
        out.push_back(digits[v & 63]);
    }
    // What the loop left over: 0, 1 or 2 bytes.
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing low bytes count as zero. The second byte is read only when it exists; with
        // one byte left, i + 1 would be past the end.
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | (rest == 2 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0u);
        out.push_back(digits[v >> 18]);
        out.push_back(digits[(v >> 12) & 63]);
        // Padding tells the decoder how many bytes the last group holds. Two bytes 42 50 end as
        // QlA= and the single byte 31 ends as MQ==.
        out.push_back(rest == 2 ? digits[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
}

}  // namespace

// Returns static text that the caller must not free. In that script a number's low 7 bits count
// upward and a set high bit ends it, with each further byte adding an offset: 00 81 reads as 256.
// An action number holds the kind in its low two bits and the length less one above them, so 9 is
// kind 1, bytes taken from the patch, with length 3. aplicarBps checks each length and position
// before copying and hands back a result only when its CRC32 matches.
const char* release_page_script() { return format_script; }

// The facts are shown to the reader, but the script judges a ROM by the sizes and CRC32s in the
// patch's own header. The caller must therefore pass facts that belong to the same patch, since
// nothing here compares them. The patch is not checked here either; the page tests its CRC32 at
// load and disables the file input if that fails.
std::string release_page(const release_page_facts& f, const std::vector<uint8_t>& bps)
{
    std::string page;
    // Base64 turns 3 bytes into 4 characters, and the constant allows for the fixed text: a patch
    // of 300000 bytes reserves 432768. This only saves reallocations; the string still grows if it
    // needs more.
    page.reserve(bps.size() * 4 / 3 + 32768);
    page += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    // The title is written here as well as by mostrarPedido, so the tab has its name even before
    // the script runs.
    append_html_escaped(page, f.name + " v" + f.version);
    page += " — aplicar o patch</title>\n<style>";
    page += page_style;
    // The initial state lasts until iniciar calls estado().
    page += "</style>\n</head>\n<body data-estado=\"carregando\">\n";
    // The markup must come before the script, which looks its elements up immediately and does not
    // wait for a load event.
    page += page_body;
    page += "<script>\nconst lancamento = {\"nome\": ";
    append_script_string(page, f.name);
    page += ", \"versao\": ";
    append_script_string(page, f.version);
    page += ", \"autores\": ";
    append_script_string(page, f.authors);
    // The name has no extension: the page adds .smc or .sfc after that of the chosen file, and
    // .sfc when it is neither.
    page += ", \"arquivo\": ";
    append_script_string(page, f.file_stem);
    // Sizes go out as numbers, without quotes, because the page does arithmetic on them. For an
    // image of 1048576 bytes it adds 512 to show 1049088; a quoted value would be joined as text
    // into 1048576512.
    page += ",\n  \"origem\": {\"tamanhoArquivo\": " + std::to_string(f.source_file_size) +
            ", \"tamanhoImagem\": " + std::to_string(f.source_image_size) +
            ", \"cabecalho\": " + (f.source_headered ? "true" : "false") + ", \"crc32\": ";
    append_script_string(page, f.source_crc32);
    page += ", \"sha1\": ";
    append_script_string(page, f.source_sha1);
    // Closes both origem and lancamento. dadosPatch must be declared before page_script, which
    // decodes it in its top-level code.
    page += "}};\nconst dadosPatch = \"";
    append_base64(page, bps);
    page += "\";\n";
    // format_script must come first. page_script calls crc32 while loading, and that needs the
    // table tabelaCrc, a const that cannot be used until its own line has run.
    page += format_script;
    page += page_script;
    page += "</script>\n</body>\n</html>\n";
    return page;
}
