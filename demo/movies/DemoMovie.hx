// The demo course's ActionScript 3 movie: a page with a title band, a line of text, a row of
// tea-coloured discs, a progress bar that fills over three seconds and three buttons. It tells
// the player its size and module as it starts, marks the module complete when the bar is full,
// and sends the commands of its buttons when they are clicked.
import flash.display.Shape;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

class DemoMovie extends Sprite {
	// Set at compile time: -D demo_module=module1 -D demo_title=... (see build.hxml).
	static inline var WIDTH = 640;
	static inline var HEIGHT = 480;
	static inline var FILL_FRAMES = 36; // 3 seconds at 12 frames a second

	var bar:Shape;
	var frames = 0;

	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = StageScaleMode.NO_SCALE;
		stage.align = StageAlign.TOP_LEFT;
		flash.Lib.current.addChild(new DemoMovie());
	}

	public function new() {
		super();
		drawPage();
		flash.Lib.fscommand("size", WIDTH + "x" + HEIGHT);
		flash.Lib.fscommand("ModuleCode", haxe.macro.Compiler.getDefine("demo_module"));
		addEventListener(Event.ENTER_FRAME, onFrame);
	}

	function drawPage() {
		graphics.beginFill(0xf4f7ee);
		graphics.drawRect(0, 0, WIDTH, HEIGHT);
		graphics.endFill();
		graphics.beginFill(0x2f4a2a);
		graphics.drawRect(0, 0, WIDTH, 70);
		graphics.endFill();

		addChild(label(haxe.macro.Compiler.getDefine("demo_title"), 15, 16, WIDTH - 30, 26, 0xffffff, true, TextFormatAlign.LEFT));
		addChild(label("Rolled leaves open as the hot water reaches them. Watch the bar fill, then try the buttons.", 15, 85,
			WIDTH - 30, 16, 0x3a3a3a, false, TextFormatAlign.LEFT));

		var colours = [0x8a9a3b, 0x5f7f2a, 0xc9a227, 0xa0522d, 0x6b2f1a];
		for (i in 0...colours.length) {
			var disc = new Shape();
			disc.graphics.beginFill(colours[i]);
			disc.graphics.drawCircle(0, 0, 38);
			disc.graphics.endFill();
			disc.x = WIDTH * (i + 1) / (colours.length + 1);
			disc.y = 190;
			addChild(disc);
		}

		graphics.beginFill(0xdde3d2);
		graphics.drawRoundRect(30, 260, WIDTH - 60, 18, 18, 18);
		graphics.endFill();
		bar = new Shape();
		bar.graphics.beginFill(0x4f8a3a);
		bar.graphics.drawRoundRect(0, 0, WIDTH - 60, 18, 18, 18);
		bar.graphics.endFill();
		bar.x = 30;
		bar.y = 260;
		bar.scaleX = 0.001;
		addChild(bar);

		var buttons = [
			{text: "Module test", command: "startTest", argument: "1"},
			{text: "My progress", command: "progressOpen", argument: ""},
			{text: "Glossary", command: "glossary", argument: ""}
		];
		var gap = 15, w = 180, h = 36;
		var left = (WIDTH - (w * buttons.length + gap * (buttons.length - 1))) / 2;
		for (i in 0...buttons.length)
			addChild(button(buttons[i].text, buttons[i].command, buttons[i].argument, left + i * (w + gap), HEIGHT - h - 20, w, h));
	}

	function onFrame(_:Event) {
		frames++;
		bar.scaleX = Math.min(1, frames / FILL_FRAMES);
		if (frames == FILL_FRAMES) {
			removeEventListener(Event.ENTER_FRAME, onFrame);
			flash.Lib.fscommand("compleFlag", "");
		}
	}

	static function label(text:String, x:Float, y:Float, w:Float, size:Int, colour:Int, bold:Bool, align:TextFormatAlign):TextField {
		var t = new TextField();
		t.defaultTextFormat = new TextFormat("_sans", size, colour, bold, null, null, null, null, align);
		t.selectable = false;
		t.mouseEnabled = false;
		t.width = w;
		t.wordWrap = true;
		t.multiline = true;
		t.height = size * 3.2;
		t.x = x;
		t.y = y;
		t.text = text;
		return t;
	}

	static function button(text:String, command:String, argument:String, x:Float, y:Float, w:Int, h:Int):Sprite {
		var b = new Sprite();
		var face = new Shape();
		b.addChild(face);
		function paint(colour:Int) {
			face.graphics.clear();
			face.graphics.beginFill(colour);
			face.graphics.drawRoundRect(0, 0, w, h, 20, 20);
			face.graphics.endFill();
		}
		paint(0x2f5d8a);
		b.addChild(label(text, 0, (h - 24) / 2, w, 15, 0xffffff, true, TextFormatAlign.CENTER));
		b.x = x;
		b.y = y;
		b.buttonMode = true;
		b.useHandCursor = true;
		b.mouseChildren = false;
		b.addEventListener(MouseEvent.ROLL_OVER, function(_) paint(0x447bb3));
		b.addEventListener(MouseEvent.ROLL_OUT, function(_) paint(0x2f5d8a));
		b.addEventListener(MouseEvent.MOUSE_DOWN, function(_) paint(0x1f4062));
		b.addEventListener(MouseEvent.MOUSE_UP, function(_) paint(0x447bb3));
		b.addEventListener(MouseEvent.CLICK, function(_) flash.Lib.fscommand(command, argument));
		return b;
	}
}
